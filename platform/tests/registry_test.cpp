/*
 * Checks the registry interface from the caller's side: where each hive lies, how values and key
 * paths behave, and what happens with missing rights or several writers at once. The tests open
 * keys by hive and path, write through one handle and often read through another, so that the
 * result comes from disk. The hives are found through environment variables, which several tests
 * override for a while. Where a test needs another process, the child reports through its exit
 * status and the parent does the checking.
 */
#include "platform/registry.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <thread>

namespace vlk {
namespace {

using testsupport::ScopedEnv;

// Holds the test environment for the length of one test and opens keys in it.
class RegistryTest : public ::testing::Test {
protected:
    // Opens the key and creates it if missing, so it also serves for a key that exists. A failure
    // is recorded but does not stop the test; the key returned is then not open.
    RegistryKey Create(std::string_view path, RegHive hive = RegHive::CurrentUser)
    {
        RegistryKey key;
        EXPECT_EQ(RegistryKey::Open(hive, path, true, key), RegStatus::Ok) << path;
        return key;
    }

    testsupport::TestEnvironment env_;
};

TEST_F(RegistryTest, HiveRootsFollowOverridesThenXdgThenHome)
{
    // Each case sets all four variables, so the order of precedence shows: for the user hive the
    // override wins and is taken as it stands, while XDG_CONFIG_HOME and HOME get a fixed tail.
    // "rel" is no absolute path, so the root falls back to /h/.config/VLK/registry. The machine
    // hive ignores the user's settings and ends at /etc/xdg.
    struct Case {
        const char* what;
        RegHive hive;
        std::string user_override, machine_override, xdg_config, home;
        std::filesystem::path root;
    } cases[] = {
        {"user override", RegHive::CurrentUser, "/u/reg", "", "/x", "/h", "/u/reg"},
        {"XDG_CONFIG_HOME", RegHive::CurrentUser, "", "", "/x", "/h", "/x/VLK/registry"},
        {"relative XDG_CONFIG_HOME ignored", RegHive::CurrentUser, "", "", "rel", "/h", "/h/.config/VLK/registry"},
        {"home", RegHive::CurrentUser, "", "", "", "/h", "/h/.config/VLK/registry"},
        {"machine override", RegHive::LocalMachine, "/u/reg", "/m/reg", "/x", "/h", "/m/reg"},
        {"machine default", RegHive::LocalMachine, "/u/reg", "", "/x", "/h", "/etc/xdg/VLK/registry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The four settings last for one turn of the loop, so HiveRoot has to read the environment
        // at each call.
        ScopedEnv user("VLK_USER_REGISTRY", c.user_override);
        ScopedEnv machine("VLK_MACHINE_REGISTRY", c.machine_override);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg_config);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(HiveRoot(c.hive), c.root);
    }
}

TEST_F(RegistryTest, ValuesOfEveryShapeComeBackUnchanged)
{
    std::string every_byte;
    // Starts at 1 because a NUL ends a string; the int counter can reach 256 and stop, which an
    // unsigned char could not.
    for (int b = 1; b < 256; ++b)
        every_byte += static_cast<char>(b);
    const std::pair<std::string, std::string> strings[] = {
        {"empty", ""},
        {"every byte but NUL", every_byte},
        {"DEF_PARA_DIR", "/home/anna/Relais Parameter/\"neu\"\\alt\n[x]\r\t"},
        {"Umlaute", "Prüfgerät Überstrom"},
        {"long", std::string(100000, 'L')},
        {"a=b", "name with equals sign"},
        {"\"quoted\"\n[section]", "name with quotes and a line break"},
        {"", "the default value has an empty name"},
    };
    const std::pair<std::string, std::uint32_t> dwords[] = {
        {"zero", 0}, {"PORT", 0xFFFFFFFFu}, {"Default_Mapping", 3}, {"high bit", 0x80000005u}};

    RegistryKey key = Create("Software\\VLK\\Shapes");
    for (const auto& [name, text] : strings)
        ASSERT_EQ(key.WriteString(name, text), RegStatus::Ok) << name;
    for (const auto& [name, value] : dwords)
        ASSERT_EQ(key.WriteDword(name, value), RegStatus::Ok) << name;

    // A second handle, opened without leave to create, shows that the values are stored and not
    // just held by the first.
    RegistryKey again;
    ASSERT_EQ(RegistryKey::Open(RegHive::CurrentUser, "Software\\VLK\\Shapes", false, again), RegStatus::Ok);
    for (const auto& [name, text] : strings) {
        SCOPED_TRACE(name);
        std::string got;
        EXPECT_EQ(again.ReadString(name, got), RegStatus::Ok);
        // Compared with == so that a failure does not print 100000 characters or raw bytes.
        EXPECT_TRUE(got == text);
    }
    for (const auto& [name, value] : dwords) {
        SCOPED_TRACE(name);
        // Starts at 1 so that the value 0 has to be really written to pass.
        std::uint32_t got = 1;
        EXPECT_EQ(again.ReadDword(name, got), RegStatus::Ok);
        EXPECT_EQ(got, value);
    }
}

TEST_F(RegistryTest, StringsEndAtANulByte)
{
    RegistryKey key = Create("Software\\VLK");
    // The lengths are given because a plain literal would end at the NUL before reaching the call:
    // "name", NUL and "tail" are 9 bytes. Both the name and the text are then cut at the NUL, and
    // the write still succeeds.
    ASSERT_EQ(key.WriteString(std::string_view("name\0tail", 9), std::string_view("abc\0def", 7)), RegStatus::Ok);
    std::string got;
    EXPECT_EQ(key.ReadString("name", got), RegStatus::Ok);
    EXPECT_EQ(got, "abc");
}

TEST_F(RegistryTest, TypesMissingValuesAndDeletion)
{
    RegistryKey key = Create("Software\\VLK\\Types");
    ASSERT_EQ(key.WriteDword("n", 7), RegStatus::Ok);
    ASSERT_EQ(key.WriteString("s", "seven"), RegStatus::Ok);

    std::string text;
    std::uint32_t number = 0;
    // A wrong type and a missing value have different results, and no conversion takes place
    // between text and number.
    EXPECT_EQ(key.ReadString("n", text), RegStatus::WrongType);
    EXPECT_EQ(key.ReadDword("s", number), RegStatus::WrongType);
    EXPECT_EQ(key.ReadDword("absent", number), RegStatus::NotFound);
    EXPECT_FALSE(key.HasValue("absent"));
    EXPECT_EQ(key.DeleteValue("absent"), RegStatus::NotFound);

    // A write may change the type of a value.
    ASSERT_EQ(key.WriteString("n", "now text"), RegStatus::Ok);
    EXPECT_EQ(key.ReadString("n", text), RegStatus::Ok);
    EXPECT_EQ(text, "now text");

    ASSERT_EQ(key.DeleteValue("s"), RegStatus::Ok);
    EXPECT_FALSE(key.HasValue("s"));
    EXPECT_TRUE(key.HasValue("n"));

    // Without leave to create, a missing key is reported instead of made.
    RegistryKey missing;
    EXPECT_EQ(RegistryKey::Open(RegHive::CurrentUser, "Software\\VLK\\Nowhere", false, missing), RegStatus::NotFound);
}

TEST_F(RegistryTest, KeyPathsAndValueNamesIgnoreCaseAndKeepTheFirstSpelling)
{
    RegistryKey first = Create("SOFTWARE\\VLK\\VLK_FRAMEHUB");
    ASSERT_EQ(first.WriteDword("Default_Mapping", 1), RegStatus::Ok);

    // The last spelling adds backslashes at the start, at the end and doubled in the middle; empty
    // parts of a path do not count.
    const char* spellings[] = {"Software\\VLK\\VLK_FRAMEHUB", "software\\vlk\\vlk_framehub",
                               "\\Software\\\\Vlk\\VLK_FrameHub\\"};
    for (const char* spelling : spellings) {
        SCOPED_TRACE(spelling);
        RegistryKey key;
        ASSERT_EQ(RegistryKey::Open(RegHive::CurrentUser, spelling, false, key), RegStatus::Ok);
        std::uint32_t mapping = 0;
        EXPECT_EQ(key.ReadDword("DEFAULT_MAPPING", mapping), RegStatus::Ok);
        EXPECT_EQ(mapping, 1u);
    }
    // Create finds the existing key here. Writes through this handle must be seen through "first",
    // so after 2 and 4 the first handle reads 4, under the name as it was first written.
    RegistryKey other = Create("Software\\vlk\\Vlk_FrameHub");
    ASSERT_EQ(other.WriteDword("DEFAULT_MAPPING", 2), RegStatus::Ok);
    ASSERT_EQ(other.WriteDword("default_mapping", 4), RegStatus::Ok);

    std::vector<std::string> names;
    ASSERT_EQ(first.EnumValueNames(names), RegStatus::Ok);
    EXPECT_EQ(names, std::vector<std::string>{"Default_Mapping"});
    std::uint32_t mapping = 0;
    EXPECT_EQ(first.ReadDword("Default_Mapping", mapping), RegStatus::Ok);
    EXPECT_EQ(mapping, 4u);

    // One folder for every spelling, and the key file names the key as first created.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(env_.user_registry()),
                            std::filesystem::directory_iterator()), 1);
    // The folder names are lower case, which makes all spellings meet in one place; the original
    // spelling survives in the header line.
    std::ifstream in(env_.user_registry() / "software" / "vlk" / "vlk_framehub" / "@values.ini");
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "[SOFTWARE\\VLK\\VLK_FRAMEHUB]");
}

TEST_F(RegistryTest, NamesAreListedInTheOrderFirstWritten)
{
    RegistryKey key = Create("Software\\VLK\\VLK_FRAMEHUB\\CLIENTMAPPING");
    const std::vector<std::string> clients = {"ZEK", "Test Rpc Zek", "alpha", "Beta"};
    for (const auto& name : clients)
        ASSERT_EQ(key.WriteDword(name, 0), RegStatus::Ok);
    ASSERT_EQ(key.WriteDword("zek", 5), RegStatus::Ok);  // rewriting keeps the place
    // The leftover entry shows that the list is replaced, not added to.
    std::vector<std::string> names{"stale"};
    ASSERT_EQ(key.EnumValueNames(names), RegStatus::Ok);
    EXPECT_EQ(names, clients);
}

TEST_F(RegistryTest, DeleteKeyTreeRemovesSubkeysOnlyAndLeavesHandlesDead)
{
    // Creating Settings also creates ZEK above it, so deleting ZEK has something below it to
    // remove.
    RegistryKey doomed = Create("Software\\VLK\\ZEK\\Settings");
    ASSERT_EQ(doomed.WriteString("Language", "DEU"), RegStatus::Ok);
    // ZEK2 begins with the same letters as ZEK. It must survive, so the deletion has to go by
    // whole path parts and not by a common prefix.
    RegistryKey sibling = Create("Software\\VLK\\ZEK2");
    ASSERT_EQ(sibling.WriteDword("kept", 1), RegStatus::Ok);

    EXPECT_EQ(DeleteKeyTree(RegHive::CurrentUser, "software\\vlk\\zek"), RegStatus::Ok);
    RegistryKey probe;
    EXPECT_EQ(RegistryKey::Open(RegHive::CurrentUser, "Software\\VLK\\ZEK", false, probe), RegStatus::NotFound);
    std::string text;
    EXPECT_EQ(doomed.ReadString("Language", text), RegStatus::NotFound);
    // A handle to a deleted key does not bring it back.
    EXPECT_EQ(doomed.WriteString("Language", "ENU"), RegStatus::NotFound);
    EXPECT_EQ(RegistryKey::Open(RegHive::CurrentUser, "Software\\VLK\\ZEK\\Settings", false, probe),
              RegStatus::NotFound);
    EXPECT_TRUE(sibling.HasValue("kept"));

    EXPECT_EQ(DeleteKeyTree(RegHive::CurrentUser, "Software\\VLK\\ZEK"), RegStatus::NotFound);
    // A path of nothing but backslashes names the hive itself. It must be refused, or one call
    // would empty the whole hive.
    EXPECT_NE(DeleteKeyTree(RegHive::CurrentUser, "\\"), RegStatus::Ok);
    EXPECT_TRUE(sibling.HasValue("kept"));
}

TEST_F(RegistryTest, AHiveThatCannotBeCreatedFailsWithoutTouchingTheOther)
{
    // A plain file where a folder is needed stops the creation even for root, whom missing write
    // rights would not stop.
    const auto blocker = env_.root() / "plain-file";
    std::ofstream(blocker) << "not a folder";
    ScopedEnv machine("VLK_MACHINE_REGISTRY", (blocker / "registry").string());

    RegistryKey key;
    // With leave to create, the failure is an IoError. Without it, the same path just holds no
    // key, so the answer is NotFound.
    EXPECT_EQ(RegistryKey::Open(RegHive::LocalMachine, "Software\\VLK\\VINTRA\\Prefs", true, key), RegStatus::IoError);
    EXPECT_EQ(RegistryKey::Open(RegHive::LocalMachine, "Software\\VLK\\VINTRA\\Prefs", false, key),
              RegStatus::NotFound);
    RegistryKey user = Create("Software\\VLK\\VINTRA\\Prefs");
    EXPECT_EQ(user.WriteDword("x", 1), RegStatus::Ok);
}

TEST_F(RegistryTest, AUserWithoutWriteRightsGetsAccessDeniedButCanStillRead)
{
    const auto hive = env_.root() / "machine";
    ScopedEnv machine("VLK_MACHINE_REGISTRY", hive.string());
    RegistryKey prefs = Create("Software\\VLK\\VINTRA\\Prefs", RegHive::LocalMachine);
    ASSERT_EQ(prefs.WriteDword("SetPraZek", 0xBEEF), RegStatus::Ok);
    // Root gives the child another user; anyone else makes the folders read-only.
    const bool root = ::geteuid() == 0;
    // The root of the environment stays at 0755 in both cases; the hive and the folders below it
    // get 0555 unless the test runs as root. Folders and not files are changed, since creating or
    // replacing a file needs write rights on its folder.
    std::vector<std::filesystem::path> folders{env_.root(), hive};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(hive))
        if (entry.is_directory())
            folders.push_back(entry.path());
    for (const auto& folder : folders)
        ::chmod(folder.c_str(), root || folder == env_.root() ? 0755 : 0555);

    // The child returns the number of the first step that failed, or 0.
    const int status = testsupport::AsUnprivilegedChild([] {
        RegistryKey key;
        if (RegistryKey::Open(RegHive::LocalMachine, "Software\\VLK\\Other", true, key) != RegStatus::AccessDenied)
            return 1;
        // Leave to create does no harm for a key that exists: the open succeeds without write
        // rights, and the refusal comes with the first write.
        if (RegistryKey::Open(RegHive::LocalMachine, "software\\vlk\\vintra\\prefs", true, key) != RegStatus::Ok)
            return 2;
        std::uint32_t checksum = 0;
        if (key.ReadDword("SetPraZek", checksum) != RegStatus::Ok || checksum != 0xBEEF)
            return 3;
        if (key.WriteDword("SetPraZek", 1) != RegStatus::AccessDenied)
            return 4;
        if (key.DeleteValue("SetPraZek") != RegStatus::AccessDenied)
            return 5;
        return 0;
    });
    // Write rights come back before the status is checked, so the folders can be removed again
    // whatever the child found.
    for (const auto& folder : folders)
        ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(status, 0);
    // Neither the refused write of 1 nor the refused deletion may have changed the value.
    std::uint32_t checksum = 0;
    EXPECT_EQ(prefs.ReadDword("SetPraZek", checksum), RegStatus::Ok);
    EXPECT_EQ(checksum, 0xBEEFu);
}

// A root with umask 077 must still leave the machine settings readable by all.
TEST_F(RegistryTest, HiveModesHoldWhateverTheUmask)
{
    // The umask works both ways here: 077 would turn 0755 into 0700 and shut other users out of
    // the machine hive, while 0 takes nothing away, so the user hive must ask for 0700 and 0600
    // itself.
    struct Case {
        RegHive hive;
        mode_t umask;
        mode_t folder, file;
    } cases[] = {
        {RegHive::LocalMachine, 0077, 0755, 0644},
        {RegHive::LocalMachine, 0, 0755, 0644},
        {RegHive::CurrentUser, 0, 0700, 0600},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hive == RegHive::LocalMachine ? "machine" : "user");
        // A new root for each case, since folders that exist would keep the modes of the case
        // before. Both variables point to it, and the hive in the case decides which one counts.
        const std::filesystem::path root = env_.root() / ("hive-" + std::to_string(n++)) / "VLK" / "registry";
        ScopedEnv machine("VLK_MACHINE_REGISTRY", root.string());
        ScopedEnv user("VLK_USER_REGISTRY", root.string());
        // The umask belongs to the whole process. It is put back before the ASSERTs, which would
        // otherwise leave the test with it still changed.
        const mode_t old_umask = ::umask(c.umask);
        RegistryKey key;
        const RegStatus opened = RegistryKey::Open(c.hive, "Software\\VLK\\VINTRA\\Prefs", true, key);
        const RegStatus written = key.WriteString("SetPraZek", "hash");
        ::umask(old_umask);
        ASSERT_EQ(opened, RegStatus::Ok);
        ASSERT_EQ(written, RegStatus::Ok);

        // A path that cannot be read gives 0, which matches none of the expected modes. The mask
        // drops the file type and keeps the permission bits.
        const auto mode = [](const std::filesystem::path& p) {
            struct stat st {};
            return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
        };
        // Climbs from the key's folder through the registry root up to the VLK folder above it and
        // stops at "hive-N", so the folders made on the way to the root are checked too.
        for (auto folder = root / "software" / "vlk" / "vintra" / "prefs"; folder != root.parent_path().parent_path();
             folder = folder.parent_path())
            EXPECT_EQ(mode(folder), c.folder) << folder;
        EXPECT_EQ(mode(root / "software" / "vlk" / "vintra" / "prefs" / "@values.ini"), c.file);
        // The keys created along the path have files of their own, and those follow the same mode.
        EXPECT_EQ(mode(root / "software" / "@values.ini"), c.file);
    }
}

TEST_F(RegistryTest, ConcurrentWritersOfOneKeyLoseNoValue)
{
    constexpr int kProcesses = 3, kThreads = 2, kWrites = 120;
    const std::string path = "Software\\VLK\\VLK_FRAMEHUB\\CLIENTMAPPING";
    Create(path);
    // Each writer opens its own handle and uses names with its own prefix, so no two writers set
    // the same value. They do share one file: without a lock around reading and rewriting it, one
    // writer would put back a state that lacks another's new value.
    auto writer = [&](const std::string& prefix) {
        RegistryKey key;
        if (RegistryKey::Open(RegHive::CurrentUser, path, true, key) != RegStatus::Ok)
            return false;
        for (int i = 0; i < kWrites; ++i) {
            if (key.WriteDword(prefix + std::to_string(i), static_cast<std::uint32_t>(i)) != RegStatus::Ok)
                return false;
        }
        return true;
    };
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // The children are forked before the threads start, so none of them copies a process with
        // several threads running.
        const pid_t pid = ::fork();
        // _exit ends the child at once, without running the parent's exit handlers or the rest of
        // the test a second time.
        if (pid == 0)
            ::_exit(writer("process" + std::to_string(p) + "_") ? 0 : 1);
        children.push_back(pid);
    }
    std::vector<std::thread> threads;
    std::atomic<int> thread_failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            if (!writer("thread" + std::to_string(t) + "_"))
                ++thread_failures;
        });
    // The threads are joined before the ASSERT below, since leaving the test with a joinable
    // thread would end the program.
    for (auto& t : threads)
        t.join();
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(thread_failures, 0);

    RegistryKey key = Create(path);
    std::vector<std::string> names;
    ASSERT_EQ(key.EnumValueNames(names), RegStatus::Ok);
    // Five writers with 120 values each make 600 names; a lost update would show as a smaller
    // number.
    EXPECT_EQ(names.size(), static_cast<size_t>((kProcesses + kThreads) * kWrites));
    for (const std::string prefix : {"process0_", "process2_", "thread1_"}) {
        for (int i = 0; i < kWrites; ++i) {
            // 9999 is no value that a writer stores, as these run from 0 to 119.
            std::uint32_t value = 9999;
            ASSERT_EQ(key.ReadDword(prefix + std::to_string(i), value), RegStatus::Ok) << prefix << i;
            EXPECT_EQ(value, static_cast<std::uint32_t>(i));
        }
    }
}

}  // namespace
}  // namespace vlk
