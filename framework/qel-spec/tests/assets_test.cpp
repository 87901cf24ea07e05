#include "qel_spec/assets.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "env_guard.hpp"
#include "temp_dir.hpp"

namespace qel_spec {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

constexpr const char* kRootVariables[] = {"QEL_ASSET_ROOT", "QEL_PIECE_ASSET_ROOT", "QEL_IMAGE_ROOT",
                                          "QEL_VECTOR_RASTER_ROOT", "QEL_VECTOR_SVG_ROOT"};

void unset_roots(ScopedEnv& env) {
    for (const char* name : kRootVariables) env.unset(name);
}

// A directory of this process's own beside the test executable (`relative` names the resources
// directory it stands for); removed afterwards together with the parents it had to make.
class BesideExecutable {
public:
    explicit BesideExecutable(const std::string& relative) : unique_(test::unique_name("qel-test")) {
        fs::path dir = test::executable_dir() / relative / unique_;
        for (fs::path p = dir; !fs::exists(p); p = p.parent_path()) made_.push_back(p);
        fs::create_directories(dir);
        dir_ = dir;
    }
    ~BesideExecutable() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        for (const fs::path& p : made_) fs::remove(p, ignored);  // only when left empty
    }
    // The asset name of a file in this directory, and the file's path.
    std::string name(const std::string& file) const { return unique_ + "/" + file; }
    fs::path write(const std::string& file, std::string_view contents = "x") const {
        std::ofstream(dir_ / file, std::ios::binary) << contents;
        return dir_ / file;
    }

private:
    std::string unique_;
    fs::path dir_;
    std::vector<fs::path> made_;
};

TEST(AssetPath, EnvironmentRootsFirstThenBesideTheExecutable) {
    ScopedEnv env;
    unset_roots(env);
    TempDir first, second;
    second.write("sounds/tap.wav");
    env.set("QEL_ASSET_ROOT", first.path());
    env.set("QEL_PIECE_ASSET_ROOT", second.path());
    EXPECT_EQ(asset_path("sounds/tap.wav"), second / "sounds/tap.wav");
    first.write("sounds/tap.wav");
    EXPECT_EQ(asset_path("sounds/tap.wav"), first / "sounds/tap.wav");
    // Directories exist too, for assets.
    EXPECT_EQ(asset_path("sounds"), first / "sounds");
    EXPECT_FALSE(asset_path("sounds/none.wav"));

    unset_roots(env);
    BesideExecutable resources("../Resources/assets");
    BesideExecutable plain("assets");
    plain.write("data.json");
    EXPECT_EQ(asset_path(plain.name("data.json")), test::executable_dir() / "assets" / plain.name("data.json"));
    // The same name under the resources directory wins.
    resources.write("data.json");
    EXPECT_EQ(asset_path(plain.name("data.json")),
              test::executable_dir() / "../Resources/assets" / resources.name("data.json"));
}

TEST(LoadAsset, MapsTheFileReadOnly) {
    ScopedEnv env;
    unset_roots(env);
    TempDir root;
    env.set("QEL_ASSET_ROOT", root.path());
    std::string contents(100000, 'q');
    contents[99999] = '!';
    root.write("big.bin", contents);
    root.write("empty.bin", "");
    fs::create_directories(root / "folder");
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);

    std::optional<AssetBytes> bytes = load_asset("big.bin");
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->is_mapped());
    EXPECT_EQ(bytes->view(), contents);

    // The mapping moves with its owner and outlives the file's name.
    AssetBytes moved = std::move(*bytes);
    EXPECT_EQ(bytes->size(), 0u);
    fs::remove(root / "big.bin");
    EXPECT_EQ(moved.view(), contents);

    std::optional<AssetBytes> empty = load_asset("empty.bin");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    EXPECT_FALSE(load_asset("missing.bin"));
    EXPECT_TRUE(asset_path("folder"));
    EXPECT_FALSE(load_asset("folder"));
    EXPECT_FALSE(load_asset("pipe"));  // and it does not wait for a writer
}

TEST(AssetProvider, FirstProviderAnswersForEveryAssetEvenWithNothing) {
    ScopedEnv env;
    unset_roots(env);
    TempDir root;
    env.set("QEL_ASSET_ROOT", root.path());
    root.write("on-disk.txt", "disk");
    ASSERT_TRUE(read_asset("on-disk.txt"));
    EXPECT_EQ(read_asset("on-disk.txt")->view(), "disk");

    ASSERT_TRUE(set_asset_provider([](std::string_view name) -> std::optional<AssetBytes> {
        if (name != "bundled.txt") return std::nullopt;
        return AssetBytes(std::vector<std::uint8_t>{'b', 'u', 'n'});
    }));
    std::optional<AssetBytes> bundled = read_asset("bundled.txt");
    ASSERT_TRUE(bundled);
    EXPECT_EQ(bundled->view(), "bun");
    EXPECT_FALSE(bundled->is_mapped());
    EXPECT_FALSE(read_asset("on-disk.txt"));

    auto refused = set_asset_provider([](std::string_view) { return std::optional<AssetBytes>(AssetBytes()); });
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error()("anything"));  // the caller gets its function back
    EXPECT_FALSE(read_asset("on-disk.txt"));
}

TEST(ImagePath, VariantsThenRootsThenExtensions) {
    ScopedEnv env;
    unset_roots(env);
    TempDir image_root, raster_root, asset_root;
    env.set("QEL_IMAGE_ROOT", image_root.path());
    env.set("QEL_VECTOR_RASTER_ROOT", raster_root.path());
    env.set("QEL_ASSET_ROOT", asset_root.path());
    image_root.write("photo.svg");
    asset_root.write("photo.png");
    raster_root.write("icon.png");
    raster_root.write("icon.svg");
    raster_root.write("shot.jpg.png");
    raster_root.write("badge__bold.png");
    asset_root.write("__bold.png");
    fs::create_directories(image_root / "folder.png");

    struct Case {
        const char* name;
        std::optional<fs::path> expected;
    };
    const std::vector<Case> cases = {
        {"photo", image_root / "photo.svg"},  // roots before extensions
        {"icon", raster_root / "icon.png"},   // png before svg in one root
        {"shot.jpg", std::nullopt},           // a name with an extension gets none appended
        {"badge__bold", raster_root / "badge__bold.png"},
        {"badge__light", std::nullopt},
        {"__bold", asset_root / "__bold.png"},  // only a suffix: one variant
        {"folder", std::nullopt},               // a directory is not an image
        {"photo.png", asset_root / "photo.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(image_path(c.name), c.expected) << c.name;

    unset_roots(env);
    BesideExecutable images("images");
    fs::path star = images.write("star.png");
    EXPECT_EQ(image_path(images.name("star__light")), star);
    EXPECT_EQ(image_path(images.name("star")), star);
}

TEST(VectorSvgPath, ExactNameInAnyRootBeforeTheSuffixlessName) {
    ScopedEnv env;
    unset_roots(env);
    TempDir first;
    env.set("QEL_VECTOR_SVG_ROOT", first.path());
    BesideExecutable later("vectors/svg");
    std::string gear = later.name("gear");
    first.write(gear + ".svg");
    fs::path bold = later.write("gear__bold.svg");
    EXPECT_EQ(vector_svg_path(gear), first / (gear + ".svg"));
    EXPECT_EQ(vector_svg_path(gear + "__bold"), bold);
    EXPECT_EQ(vector_svg_path(gear + "__light"), first / (gear + ".svg"));
    EXPECT_FALSE(vector_svg_path(later.name("cog")));
}

class SymbolFile : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("XDG_RUNTIME_DIR", runtime_.path());
        env_.set("QEL_CACHE_DIR", cache_.path() / "app-cache");
    }
    fs::path symbols() const { return runtime_ / "qel-symbols"; }
    static mode_t mode_of(const fs::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return info.st_mode & 07777;
    }

    ScopedEnv env_;
    TempDir runtime_;  // made 0700, like a real runtime directory
    TempDir cache_;
};

TEST_F(SymbolFile, WrittenOnceIntoAPrivateDirectory) {
    std::optional<fs::path> file = symbol_file(Symbol::ZoomIn);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, symbols() / "ZoomIn.svg");
    EXPECT_EQ(test::read_file(*file), *symbol_svg(Symbol::ZoomIn));
    EXPECT_EQ(mode_of(symbols()), 0700u);

    // A file already there is reused as it stands, edits and all.
    std::ofstream(*file) << "<svg/>";
    EXPECT_EQ(symbol_file(Symbol::ZoomIn), file);
    EXPECT_EQ(test::read_file(*file), "<svg/>");

    EXPECT_FALSE(symbol_file(Symbol::History));  // no artwork
    EXPECT_EQ(std::distance(fs::directory_iterator(symbols()), fs::directory_iterator()), 1);
}

TEST_F(SymbolFile, RefusesWhatItDidNotMake) {
    // An open directory of ours is closed first.
    fs::create_directories(symbols());
    fs::permissions(symbols(), fs::perms::all);
    TempDir elsewhere;
    fs::path target = elsewhere.write("target.svg", "planted");
    fs::create_symlink(target, symbols() / "Add.svg");
    fs::create_directories(symbols() / "Remove.svg");

    EXPECT_FALSE(symbol_file(Symbol::Add));
    EXPECT_EQ(mode_of(symbols()), 0700u);
    EXPECT_EQ(test::read_file(target), "planted");
    EXPECT_FALSE(symbol_file(Symbol::Remove));

    if (::geteuid() == 0) {
        fs::path foreign = symbols() / "Edit.svg";
        std::ofstream(foreign) << "<svg/>";
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(symbol_file(Symbol::Edit));
        ASSERT_EQ(::chown(symbols().c_str(), 65534, 65534), 0);
        EXPECT_FALSE(symbol_file(Symbol::Save));  // a symbol directory of another user
    }
}

TEST_F(SymbolFile, LinkedDirectoryIsRefused) {
    TempDir elsewhere;
    fs::create_directory_symlink(elsewhere.path(), symbols());
    EXPECT_FALSE(symbol_file(Symbol::Add));
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST_F(SymbolFile, OpenOrRelativeRuntimeDirectoryFallsBackToTheCache) {
    fs::permissions(runtime_.path(), fs::perms::all);
    EXPECT_EQ(symbol_file(Symbol::Add), cache_ / "app-cache/qel-symbols/Add.svg");
    EXPECT_EQ(mode_of(cache_ / "app-cache"), 0700u);  // made by us, private
    EXPECT_FALSE(fs::exists(symbols()));

    env_.set("XDG_RUNTIME_DIR", "relative/run");
    EXPECT_EQ(symbol_file(Symbol::Remove), cache_ / "app-cache/qel-symbols/Remove.svg");

    // Nowhere private to write: nothing, rather than a shared directory.
    env_.set("QEL_CACHE_DIR", "/proc/qel-no-such-dir");
    EXPECT_FALSE(symbol_file(Symbol::Edit));
}

}  // namespace
}  // namespace qel_spec
