// soundgen <assets directory> <sound path>...
//
// Writes each named sound from its recipe to <assets directory>/<sound path>. The build names every
// file it expects, read from the recipe tables' source; the two must agree both ways, so a file
// without a recipe, a recipe the build did not list (and so would never ship) and a path given twice
// all fail the build here instead of going missing at run time. Each file is written beside its final
// name and then renamed, so an interrupted build never leaves half a sound behind.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "qel_part_sound/wav.hpp"
#include "soundgen/recipes.hpp"
#include "soundgen/synth.hpp"

namespace {

namespace fs = std::filesystem;

// Every registered recipe by its path; none when two tables claim one path.
std::optional<std::map<std::string_view, const soundgen::Recipe*>> recipes_by_path() {
    std::map<std::string_view, const soundgen::Recipe*> recipes;
    for (std::span<const soundgen::Recipe> table : soundgen::recipe_tables()) {
        for (const soundgen::Recipe& recipe : table) {
            if (!recipes.emplace(recipe.path, &recipe).second) {
                std::fprintf(stderr, "soundgen: two recipes for %.*s\n", static_cast<int>(recipe.path.size()),
                             recipe.path.data());
                return std::nullopt;
            }
        }
    }
    return recipes;
}

bool write_file(const fs::path& target, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", target.parent_path().c_str(), error.message().c_str());
        return false;
    }
    const fs::path partial = fs::path(target).concat(".partial");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", partial.c_str());
            return false;
        }
    }
    fs::rename(partial, target, error);
    if (error) {
        std::fprintf(stderr, "soundgen: cannot write %s: %s\n", target.c_str(), error.message().c_str());
        fs::remove(partial, error);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: soundgen <assets directory> <sound path>...\n");
        return 2;
    }
    const fs::path root = argv[1];
    const auto recipes = recipes_by_path();
    if (!recipes) return 1;
    std::set<std::string_view> listed;
    for (int i = 2; i < argc; ++i) {
        if (!listed.insert(argv[i]).second) {
            std::fprintf(stderr, "soundgen: %s is listed twice\n", argv[i]);
            return 1;
        }
        if (!recipes->contains(argv[i])) {
            std::fprintf(stderr, "soundgen: no recipe for %s\n", argv[i]);
            return 1;
        }
    }
    for (const auto& [path, recipe] : *recipes) {
        if (!listed.contains(path)) {
            std::fprintf(stderr, "soundgen: the build does not list %.*s; write its table entry on one line\n",
                         static_cast<int>(path.size()), path.data());
            return 1;
        }
    }
    for (std::string_view path : listed) {
        const soundgen::Recipe& recipe = *recipes->at(path);
        if (!write_file(root / path, qel_part_sound::encode_mono16_wav(recipe.make(), soundgen::kSampleRate))) return 1;
    }
    return 0;
}
