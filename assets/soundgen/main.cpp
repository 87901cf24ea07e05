// soundgen <assets directory> <sound path>...
//
// Writes each named sound from its recipe to <assets directory>/<sound path>. The build names every
// file it expects, so a file without a recipe fails the build here instead of going missing at run
// time. Each file is written beside its final name and then renamed, so an interrupted build never
// leaves half a sound behind.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "qel_part_sound/wav.hpp"
#include "recipes.hpp"
#include "synth.hpp"

namespace {

namespace fs = std::filesystem;

const soundgen::Recipe* find_recipe(std::string_view path) {
    for (auto recipes : {soundgen::shared_recipes(), soundgen::twentyfortyeight_recipes(), soundgen::mines_recipes()}) {
        for (const soundgen::Recipe& recipe : recipes) {
            if (recipe.path == path) return &recipe;
        }
    }
    return nullptr;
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
    for (int i = 2; i < argc; ++i) {
        const std::string_view path = argv[i];
        const soundgen::Recipe* recipe = find_recipe(path);
        if (recipe == nullptr) {
            std::fprintf(stderr, "soundgen: no recipe for %s\n", argv[i]);
            return 1;
        }
        if (!write_file(root / path, qel_part_sound::encode_mono16_wav(recipe->make(), soundgen::kSampleRate)))
            return 1;
    }
    return 0;
}
