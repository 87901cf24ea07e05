#pragma once
// Tables that packages fill at link time: each contributing package declares its records at namespace
// scope with QEL_LINK_RECORD, and the program reads the whole table without any package having to
// know the others. Records are read sorted by package name, then source file, then line, so the
// order does not depend on the linker or on static initialisation order.
//
// A library that contributes records must be linked whole (CMake: $<LINK_LIBRARY:WHOLE_ARCHIVE,lib>
// or an OBJECT library), otherwise the linker drops its registrars.
//
//   struct Renderers { using Record = RendererEntry; };
//   QEL_LINK_RECORD(Renderers, "qel-toolkit-gtk", RendererEntry{...});
//   for (const RendererEntry& entry : qel_core::LinkTable<Renderers>::records()) ...

#include <algorithm>
#include <mutex>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace qel_core {

template <class Table>
class LinkTable {
public:
    using Record = typename Table::Record;

    static void add(std::string_view package, std::string_view file, int line, Record record) {
        state().entries.push_back(Entry{package, file, line, std::move(record)});
    }

    // Every record registered in the program, in (package, file, line) order. The first read fixes
    // the table; it is meant to happen after static initialisation, from main or later.
    static std::span<const Record> records() {
        State& table = state();
        std::call_once(table.sorted, [&table] {
            std::stable_sort(table.entries.begin(), table.entries.end(), [](const Entry& a, const Entry& b) {
                return std::tie(a.package, a.file, a.line) < std::tie(b.package, b.file, b.line);
            });
            table.records.reserve(table.entries.size());
            for (const Entry& entry : table.entries) table.records.push_back(entry.record);
        });
        return table.records;
    }

    template <class Key, class Project>
    static const Record* find(const Key& key, Project project) {
        for (const Record& record : records()) {
            if (project(record) == key) return &record;
        }
        return nullptr;
    }

private:
    struct Entry {
        std::string_view package;
        std::string_view file;
        int line;
        Record record;
    };
    struct State {
        std::vector<Entry> entries;
        std::vector<Record> records;
        std::once_flag sorted;
    };
    static State& state() {
        static State* table = new State();  // never destroyed: readers may run during exit
        return *table;
    }
};

template <class Table>
struct LinkRegistrar {
    LinkRegistrar(std::string_view package, std::string_view file, int line, typename Table::Record record) {
        LinkTable<Table>::add(package, file, line, std::move(record));
    }
};

}  // namespace qel_core

#define QEL_LINK_CONCAT_INNER(a, b) a##b
#define QEL_LINK_CONCAT(a, b) QEL_LINK_CONCAT_INNER(a, b)
#define QEL_LINK_RECORD(Table, package, ...)                                                                        \
    [[maybe_unused]] static const ::qel_core::LinkRegistrar<Table> QEL_LINK_CONCAT(qel_link_record_, __COUNTER__) { \
        package, __FILE__, __LINE__, __VA_ARGS__                                                                    \
    }
