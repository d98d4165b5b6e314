// What `cmake --install` puts into a prefix for the desktop: the files are
// there, every Exec line names the installed program, the bus starts the
// installed servers from the installed activation files, the desktop entry
// opens parameter files, the MIME type names "*.zek", the icons have their
// sizes and the udev rule is well formed. The installs are made by the
// test fixture (install_for_tests.cmake): one into a prefix with a space,
// a quote and a dollar sign in its path, one staged below a DESTDIR.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QImage>
#include <QString>
#include <QXmlStreamReader>

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMimeType = "application/x-zek-parameters";
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct Server {
    const char* bus_name;
    const char* program;
};
constexpr Server kServers[] = {
    {"VLK_Framehub.Application", "framehub"},
    {"VLK_Framehub.configuration", "framehub"},
    {"VLK_ZEK_Serial.Application", "uartgate"},
};

fs::path EnvPath(const char* name)
{
    const char* value = std::getenv(name);
    return value ? fs::path(value) : fs::path();
}

// The prefix of the plain install, and the final prefix and DESTDIR of the staged one.
const fs::path kPrefix = EnvPath("VLK_TEST_PREFIX");
const fs::path kStagedPrefix = EnvPath("VLK_TEST_STAGED_PREFIX");
const fs::path kDestdir = EnvPath("VLK_TEST_DESTDIR");
// install_manifest.txt of the staged install.
const fs::path kStagedManifest = EnvPath("VLK_TEST_STAGED_MANIFEST");

std::vector<std::string> Lines(const fs::path& file)
{
    std::istringstream in(testsupport::ReadFile(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool OnPath(const std::string& program)
{
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');) {
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// The keys of the [Desktop Entry] group, values with their string escapes undone.
std::map<std::string, std::string> DesktopEntry(const fs::path& file)
{
    std::map<std::string, std::string> keys;
    for (const std::string& line : Lines(file)) {
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || line[0] == '[' || equals == std::string::npos)
            continue;
        std::string value;
        for (std::size_t i = equals + 1; i < line.size(); ++i) {
            if (line[i] != '\\' || i + 1 == line.size()) {
                value += line[i];
                continue;
            }
            const char c = line[++i];
            value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
        keys[line.substr(0, equals)] = value;
    }
    return keys;
}

// The arguments of an Exec value: words apart by spaces, a word in double
// quotes with \" \` \$ \\ inside, %% a literal percent sign.
std::vector<std::string> ExecArguments(const std::string& exec)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, in_word = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (c == ' ' && !quoted) {
            if (in_word)
                words.push_back(word);
            word.clear();
            in_word = false;
        } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            word += exec[++i];
            in_word = true;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word)
        words.push_back(word);
    return words;
}

std::vector<std::string> Split(const std::string& list, char separator)
{
    std::vector<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, separator);)
        items.push_back(item);
    return items;
}

class InstalledFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(fs::is_directory(kPrefix)) << "no installation at " << kPrefix; }
};

TEST_F(InstalledFiles, AreInTheirPlaces)
{
    std::vector<std::string> files = {
        "bin/zek",
        "bin/framehub",
        "bin/uartgate",
        "share/applications/vlk-zek.desktop",
        "share/mime/packages/vlk-zek.xml",
        "share/icons/hicolor/scalable/apps/vlk-zek.svg",
        "lib/udev/rules.d/60-vlk-zek-serial.rules",
    };
    for (const Server& server : kServers)
        files.push_back(std::string("share/dbus-1/services/") + server.bus_name + ".service");
    for (const std::string& file : files)
        EXPECT_TRUE(fs::is_regular_file(kPrefix / file)) << file;

    for (const int size : kIconSizes) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const fs::path png = kPrefix / "share/icons/hicolor" / dim / "apps/vlk-zek.png";
        const QImage image(QString::fromStdString(png.string()));
        ASSERT_FALSE(image.isNull()) << png;
        EXPECT_EQ(image.width(), size) << png;
        EXPECT_EQ(image.height(), size) << png;
        EXPECT_TRUE(image.hasAlphaChannel()) << png;  // round corners on any background
    }
}

// /REGSERVER of the installed servers writes the same files into the user's
// folder, so both registrations start the same programs the same way.
TEST_F(InstalledFiles, ActivationFilesAreWhatTheServersRegisterThemselves)
{
    testsupport::TempDir home;
    // No bus to reload: the files are only written.
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + home.path().string(),
                                          "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home.path() / "no-bus").string()};
    for (const char* program : {"framehub", "uartgate"}) {
        const auto result = testsupport::Run({(kPrefix / "bin" / program).string(), "/REGSERVER"}, env);
        ASSERT_EQ(result.status, 0) << program << ": " << result.err;
    }
    const fs::path installed = kPrefix / "share/dbus-1/services";
    std::set<std::string> registered;
    for (const auto& entry : fs::directory_iterator(home.path() / "dbus-1/services"))
        registered.insert(entry.path().filename().string());
    std::set<std::string> names;
    for (const Server& server : kServers)
        names.insert(std::string(server.bus_name) + ".service");
    EXPECT_EQ(registered, names);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string text = testsupport::ReadFile(installed / name);
        EXPECT_EQ(text, testsupport::ReadFile(home.path() / "dbus-1/services" / name));
        EXPECT_NE(text.find("-Embedding\n"), std::string::npos);
    }
}

// A bus whose service folder is the installed one starts the installed programs.
TEST_F(InstalledFiles, TheBusStartsTheInstalledServers)
{
    testsupport::TestEnvironment env;
    testsupport::PrivateBus bus(kPrefix / "share/dbus-1/services");
    const auto connection = sdbus::createSessionBusConnectionWithAddress(bus.address());
    const auto daemon = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    for (const Server& server : kServers) {
        SCOPED_TRACE(server.bus_name);
        std::uint32_t started = 0;
        ASSERT_NO_THROW(daemon->callMethod("StartServiceByName")
                            .onInterface("org.freedesktop.DBus")
                            .withArguments(std::string(server.bus_name), 0u)
                            .storeResultsTo(started));
        const auto pid = bus.NameOwnerPid(server.bus_name);
        ASSERT_TRUE(pid.has_value());
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(*pid) + "/exe"),
                  fs::canonical(kPrefix / "bin" / server.program));
        kill(*pid, SIGTERM);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !bus.NameHasOwner(server.bus_name); }));
    }
}

TEST_F(InstalledFiles, DesktopEntryOpensParameterFilesInTheInstalledZek)
{
    auto entry = DesktopEntry(kPrefix / "share/applications/vlk-zek.desktop");
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Name"], "ZEK Parametrierung");
    EXPECT_EQ(ExecArguments(entry["Exec"]), (std::vector<std::string>{(kPrefix / "bin/zek").string(), "%F"}));
    const auto types = Split(entry["MimeType"], ';');
    EXPECT_NE(std::find(types.begin(), types.end(), kMimeType), types.end()) << entry["MimeType"];
    // The icon is looked up by its name in the icon theme.
    EXPECT_TRUE(fs::exists(kPrefix / "share/icons/hicolor/scalable/apps" / (entry["Icon"] + ".svg"))) << entry["Icon"];
}

TEST_F(InstalledFiles, MimeTypeNamesZekFiles)
{
    const QString xml = QString::fromStdString(testsupport::ReadFile(kPrefix / "share/mime/packages/vlk-zek.xml"));
    QXmlStreamReader reader(xml);
    QString type, type_namespace;
    std::vector<std::string> globs;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"mime-type") {
            type = reader.attributes().value("type").toString();
            type_namespace = reader.namespaceUri().toString();
        } else if (reader.name() == u"glob") {
            globs.push_back(reader.attributes().value("pattern").toString().toStdString());
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at line " << reader.lineNumber();
    EXPECT_EQ(type.toStdString(), kMimeType);
    // Elements outside this namespace are not read by the MIME database.
    EXPECT_EQ(type_namespace.toStdString(), "http://www.freedesktop.org/standards/shared-mime-info");
    EXPECT_EQ(globs, std::vector<std::string>{"*.zek"});
}

// The install lets the prefix's databases take in the type and the entry
// (where the tools are installed), as a file manager reads them.
TEST_F(InstalledFiles, DatabasesOfThePrefixKnowTheType)
{
    if (!OnPath("update-mime-database") || !OnPath("update-desktop-database"))
        GTEST_SKIP() << "update-mime-database or update-desktop-database is not installed";
    const auto globs = Lines(kPrefix / "share/mime/globs2");
    EXPECT_NE(std::find(globs.begin(), globs.end(), std::string("50:") + kMimeType + ":*.zek"), globs.end());
    const auto cache = Lines(kPrefix / "share/applications/mimeinfo.cache");
    EXPECT_NE(std::find(cache.begin(), cache.end(), std::string(kMimeType) + "=vlk-zek.desktop;"), cache.end());
}

// udev skips a line it cannot read without failing, so each line is checked:
// KEY or KEY{attribute}, an operator, a quoted value, comma-separated.
TEST_F(InstalledFiles, UdevRuleSetsTheModemManagerIgnoreFlagAndTheGroupForEachAdapter)
{
    const std::regex pair(R"re(\s*([A-Z_]+)(\{[A-Za-z_]+\})?\s*(==|!=|=|\+=|:=)\s*"([^"]*)"\s*)re");
    std::set<std::string> vendors, gotos, labels;
    for (const std::string& line : Lines(kPrefix / "lib/udev/rules.d/60-vlk-zek-serial.rules")) {
        if (line.empty() || line[0] == '#')
            continue;
        SCOPED_TRACE(line);
        std::map<std::string, std::string> keys;
        for (const std::string& part : Split(line, ',')) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(part, m, pair)) << part;
            keys[m[1].str() + m[2].str() + m[3].str()] = m[4];
        }
        if (keys.count("GOTO="))
            gotos.insert(keys["GOTO="]);
        if (keys.count("LABEL="))
            labels.insert(keys["LABEL="]);
        if (keys.count("ATTRS{idVendor}==")) {
            EXPECT_TRUE(std::regex_match(keys["ATTRS{idVendor}=="], std::regex("[0-9a-f]{4}")));
            EXPECT_EQ(keys["ENV{ID_MM_DEVICE_IGNORE}="], "1");
            EXPECT_EQ(keys["GROUP="], "dialout");
            EXPECT_EQ(keys["MODE="], "0660");
            vendors.insert(keys["ATTRS{idVendor}=="]);
        }
    }
    EXPECT_EQ(gotos, labels);
    // FTDI, Prolific, Silicon Labs, WCH.
    EXPECT_EQ(vendors, (std::set<std::string>{"0403", "067b", "10c4", "1a86"}));
}

// An install (as root too) makes no folder in the build tree, whose owner
// could not remove one of root's: the texts it writes are staged elsewhere.
// CMake's own list of the installed files is made by the configure step, so
// that an install rewrites the owner's file.
TEST(InstallFromTheBuildTree, MakesNoFolderThere)
{
    const auto made = Lines(kPrefix.parent_path() / "build-tree-folders.txt");
    EXPECT_TRUE(made.empty()) << (made.empty() ? "" : made.front());
    EXPECT_TRUE(fs::is_regular_file(EnvPath("VLK_TEST_BUILD_DIR") / "install_manifest.txt"));
}

// A package is built with DESTDIR: the files land below it, but what they
// say names the prefix the package installs to, and the databases are left
// to the package's own triggers.
TEST(StagedInstall, FilesNameTheFinalPrefix)
{
    const fs::path staged = kDestdir / kStagedPrefix.relative_path();
    ASSERT_TRUE(fs::is_directory(staged)) << "no staged installation at " << staged;
    for (const Server& server : kServers) {
        SCOPED_TRACE(server.bus_name);
        const auto lines = Lines(staged / "share/dbus-1/services" / (std::string(server.bus_name) + ".service"));
        const std::string exec = "Exec=" + (kStagedPrefix / "bin" / server.program).string() + " -Embedding";
        EXPECT_NE(std::find(lines.begin(), lines.end(), exec), lines.end());
    }
    auto entry = DesktopEntry(staged / "share/applications/vlk-zek.desktop");
    EXPECT_EQ(ExecArguments(entry["Exec"]).front(), (kStagedPrefix / "bin/zek").string());
    EXPECT_FALSE(fs::exists(staged / "share/mime/mime.cache"));
    EXPECT_FALSE(fs::exists(staged / "share/applications/mimeinfo.cache"));
}

// install_manifest.txt is what an uninstall removes: every file that the
// install put below the DESTDIR is in it (by its path without the DESTDIR),
// the texts written at install time (activation files, desktop entry) too,
// and nothing else.
TEST(StagedInstall, ManifestListsEveryInstalledFile)
{
    std::set<std::string> installed;
    for (const auto& entry : fs::recursive_directory_iterator(kDestdir)) {
        if (!entry.is_directory())
            installed.insert((fs::path("/") / fs::relative(entry.path(), kDestdir)).string());
    }
    const auto lines = Lines(kStagedManifest);
    const std::set<std::string> listed(lines.begin(), lines.end());
    std::vector<std::string> unlisted, missing;
    std::set_difference(installed.begin(), installed.end(), listed.begin(), listed.end(), std::back_inserter(unlisted));
    std::set_difference(listed.begin(), listed.end(), installed.begin(), installed.end(), std::back_inserter(missing));
    EXPECT_EQ(unlisted, std::vector<std::string>{}) << "installed but not in the manifest";
    EXPECT_EQ(missing, std::vector<std::string>{}) << "in the manifest but not installed";
    EXPECT_TRUE(listed.count((kStagedPrefix / "share/applications/vlk-zek.desktop").string()));
}

}  // namespace
