#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "qel/testing/scoped_env.hpp"
#include "qel_part_sound/clip.hpp"
#include "wav_builder.hpp"

namespace {

// Without a test source, clips come from the app's resources, found through the asset roots.
TEST(Clips, AreReadFromTheAppsAssets) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("qel-clips-" + std::to_string(::getpid()));
    fs::create_directories(root / "sounds" / "shared");
    auto bytes = sound_test::mono16(44100, std::vector<std::int16_t>(441, 1000));
    std::ofstream(root / "sounds" / "shared" / "tap.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    qel::testing::ScopedEnv env;
    env.set("QEL_ASSET_ROOT", root.string());
    qel_part_sound::imp::set_asset_source(nullptr);
    auto clip = qel_part_sound::load_clip("sounds/shared/tap.wav");
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->size(), 441u);
    EXPECT_FALSE(qel_part_sound::load_clip("sounds/shared/missing.wav").has_value());
    fs::remove_all(root);
}

}  // namespace
