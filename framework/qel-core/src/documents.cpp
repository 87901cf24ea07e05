#include "qel_core/environment/documents.hpp"

#include <atomic>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <utility>

#include "qel/borrow_cell.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/poster.hpp"

namespace qel_core::documents {

namespace {

std::atomic<bool> g_taken{false};

struct Pending {
    std::mutex mutex;
    std::deque<std::vector<std::string>> batches;
    std::optional<LinkSink> link_sink;
    std::vector<std::string> early_links;
};

Pending& pending() {
    static Pending* queue = new Pending();  // posted to from any thread until the process ends
    return *queue;
}

struct DocumentsPart {
    qel::BorrowCell<DocumentsHandler> handler{"qel: documents handler already borrowed"};
};

// The process's arguments as the kernel recorded them, NUL-separated; empty when unreadable.
std::vector<std::string> process_arguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    if (!file) return {};
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::string current;
    for (char c : content) {
        if (c == '\0') {
            args.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) args.push_back(std::move(current));
    return args;
}

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool scheme_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

// A text with a scheme of two or more valid bytes before its first colon, except "file:" texts,
// which are documents kept with their scheme.
bool is_link(const std::string& text) {
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon <= 1) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!scheme_byte(text[i])) return false;
    }
    return !text.starts_with("file:");
}

void send_link(std::string link) {
    std::optional<LinkSink> sink;
    {
        Pending& queue = pending();
        std::lock_guard lock(queue.mutex);
        if (!queue.link_sink) {
            queue.early_links.push_back(std::move(link));
            return;
        }
        sink = queue.link_sink;
    }
    (*sink)(std::move(link));
}

}  // namespace

std::vector<std::string> documents_from_args(const std::vector<std::string>& args) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--qel-open-files") {
            found.insert(found.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (arg == "--qel-open-url" || arg == "--qel-open-file") {
            if (i + 1 < args.size()) found.push_back(args[++i]);
            continue;
        }
        if (arg.starts_with("-")) continue;
        if (looks_like_url(arg)) {
            found.push_back(arg);
            continue;
        }
        if (!arg.empty() && is_regular_file(arg)) found.push_back(arg);
    }
    return found;
}

std::vector<std::string> open_files_from_args() {
    if (g_taken.exchange(true)) return {};
    std::vector<std::string> args = process_arguments();
    if (args.empty()) return {};
    args.erase(args.begin());
    return documents_from_args(args);
}

void post_open_files(std::vector<std::string> paths) {
    std::vector<std::string> documents;
    for (std::string& text : paths) {
        if (text.empty()) continue;
        if (is_link(text)) {
            send_link(std::move(text));
        } else {
            documents.push_back(std::move(text));
        }
    }
    if (documents.empty()) return;
    {
        Pending& queue = pending();
        std::lock_guard lock(queue.mutex);
        queue.batches.push_back(std::move(documents));
    }
    if (qel_reactive::main_poster_installed()) qel_reactive::post_main([] { deliver_pending_documents(); });
}

void deliver_pending_documents() {
    for (;;) {
        DocumentsHandler handler = *tree::TreeState::get().part<DocumentsPart>().handler.borrow_mut();
        if (!handler) return;
        std::vector<std::string> batch;
        {
            Pending& queue = pending();
            std::lock_guard lock(queue.mutex);
            if (queue.batches.empty()) return;
            batch = std::move(queue.batches.front());
            queue.batches.pop_front();
        }
        // No lock is held here, so the handler may post further documents.
        (*handler)(std::move(batch));
    }
}

bool looks_like_url(std::string_view text) { return text.find("://") != std::string_view::npos; }

void set_documents_handler(DocumentsHandler handler) {
    *tree::TreeState::get().part<DocumentsPart>().handler.borrow_mut() = std::move(handler);
}

void set_link_sink(LinkSink sink) {
    std::vector<std::string> early;
    {
        Pending& queue = pending();
        std::lock_guard lock(queue.mutex);
        if (sink) {
            queue.link_sink = sink;
        } else {
            queue.link_sink.reset();
        }
        if (queue.link_sink) early = std::exchange(queue.early_links, {});
    }
    for (std::string& link : early) sink(std::move(link));
}

std::size_t pending_batch_count() {
    Pending& queue = pending();
    std::lock_guard lock(queue.mutex);
    return queue.batches.size();
}

}  // namespace qel_core::documents
