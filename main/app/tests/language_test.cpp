/*
 * Starts the main program under test and checks which language its texts come from: the built-in
 * German ones or a pack. The language is read from a registry value, so a test sets it with
 * ChooseLanguage before Start and reads it back with LanguageValue. Expected dialogs and message
 * numbers are queued before the command that raises them, since the handler runs while Execute is
 * still busy. The fixture with its own pack folder serves the language dialog tests, and the last
 * tests look at the about box.
 */
#include <QLabel>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMenuBar>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <filesystem>

#include "app/about_dialog.h"
#include "commands/command_ids.h"
#include "lang/zek_texts.h"
#include "model/para_calc.h"
#include "model/view_rows.h"
#include "platform/registry.h"
#include "ui/control_id.h"
#include "zek_fixture.h"

namespace zek::test {
namespace {

namespace fs = std::filesystem;
using vlk::FindControl;

// The titles keep the ampersand of their shortcut key, so expected lists say "&File" and not
// "File".
QStringList MenuTitles(CMainFrame& frame)
{
    QStringList titles;
    for (QAction* action : frame.menuBar()->actions())
        titles << action->text();
    return titles;
}

// Reads the registry afresh on each call, so it sees what the program stored and not what it holds
// in memory. A key that does not open and a value that cannot be read both give nullopt.
std::optional<std::string> LanguageValue()
{
    vlk::RegistryKey key;
    std::string value;
    if (vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\Settings", false, key) !=
            vlk::RegStatus::Ok ||
        key.ReadString("Language", value) != vlk::RegStatus::Ok)
        return std::nullopt;
    return value;
}

TEST_F(ZekTest, EngInAnyCaseStartsTheProgramWithTheEnglishPack)
{
    ChooseLanguage("eng");
    CMainFrame& f = Start();
    EXPECT_EQ(MenuTitles(f), (QStringList{"&File", "&Relay", "PC Parameters", "&Palm", "&View", "&Window", "&Help"}));
    EXPECT_EQ(f.Action(cmd::kConnect)->toolTip(), "Connect");
    // Given as "eng", the value reads back in capitals once the program has started.
    EXPECT_EQ(LanguageValue(), "ENG");
}

// Qt's own buttons and dialogs speak the language of the program's texts.
TEST_F(ZekTest, QtsOwnTextsFollowTheLanguageOfTheTexts)
{
    // A new box is built on each call, so its label comes from the translators installed at that
    // moment. The box is never shown and needs no expected dialog.
    const auto yes_button = [] {
        QMessageBox box(QMessageBox::Question, "ZEK", "?", QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    };
    Start();
    EXPECT_EQ(yes_button(), "&Ja");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "Speichern unter");
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Drucken");
    EXPECT_TRUE(frame().close());

    ChooseLanguage("ENG");
    // make_unique builds the new application object before the assignment destroys the old one, so
    // both exist for a moment. The first window is closed before that.
    app = std::make_unique<CZEKApp>();
    Start();
    EXPECT_EQ(yes_button(), "&Yes");
    // translate gives back its source text when no translator knows it, so English needs no
    // translation of its own here.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "Save As");
}

// Words of three letters or more, in lower case.
QSet<QString> WordsOf(const std::string& text)
{
    // Everything but letters ends a word, the shortcut ampersand too: "&Datei" gives "datei",
    // while "Sp&rache" would give only "rache", as "Sp" is too short. "PC Parameters" gives just
    // "parameters".
    static const QRegularExpression word("\\p{L}{3,}");
    QSet<QString> words;
    for (QRegularExpressionMatchIterator it = word.globalMatch(QString::fromStdString(text)); it.hasNext();)
        words.insert(it.next().captured().toLower());
    return words;
}

// Every text the English program shows: each text of its table (the pack's,
// or the built-in one it lacks) and each cell of the parameter and trip
// tables of every hardware type, range, characteristic and stage state.
std::vector<std::string> EnglishProgramTexts()
{
    // This is the program's live table, so the function must run after Start with the English pack
    // chosen. The built-in lists below only supply the keys.
    const vlk::ResourceTable& texts = vlk::ZekResources();
    const vlk::BuiltinTexts builtin = vlk::ZekBuiltinTexts();
    std::vector<std::string> shown;
    for (const auto& e : builtin.strings)
        shown.push_back(texts.String(e.id));
    for (const auto& e : builtin.dialogs)
        shown.push_back(texts.Dialog(e.dialog, e.control));
    for (const auto& e : builtin.menus)
        shown.push_back(texts.Menu(e.menu, e.command));
    // The calculator gets the same table, so the cells it helps to build speak the same language
    // as the plain texts.
    const vlk::CParaCalc calc(texts);
    vlk::TripValueRecord record;
    record.fill(0xFF);
    // Ten types, seven ranges and six codes make 420 parameter sets. The trip rows stand outside
    // the code loop because no code enters them, only the type and the range.
    for (std::int32_t hardware_type = 1; hardware_type <= 10; ++hardware_type) {
        for (std::int32_t range = 1; range <= 7; ++range) {
            for (std::uint8_t code : {0, 3, 6, 7, 200, 255}) {
                vlk::dt_parameter p;
                // The defaults come first, so that the range and the four code bytes set after
                // them stay as written.
                vlk::SetDefaultParameters(p, hardware_type);
                p.range_type = range;
                p.block[vlk::param_byte::kCharacteristic] = code;
                p.block[vlk::param_byte::kEarthCharacteristic] = code;
                p.block[vlk::param_byte::kFactorI2] = code;
                p.block[vlk::param_byte::kFactorIe2] = code;
                for (const int row : vlk::ParameterViewRows(hardware_type))
                    for (int column = 0; column < 3; ++column)
                        shown.push_back(vlk::ParameterViewCell(calc, p, row, column));
            }
            for (const int row : vlk::TripViewRows(hardware_type))
                for (int column = 0; column < 2; ++column)
                    shown.push_back(vlk::TripViewCell(calc, record, row, column, range));
        }
    }
    return shown;
}

// German words are those of the built-in texts that the English pack
// translated away: words of a built-in text the pack replaces, used in no
// English text that replaces one.
TEST_F(ZekTest, TheEnglishProgramShowsNoGermanWord)
{
    ChooseLanguage("ENG");
    Start();
    const vlk::ResourceTable german(vlk::ZekBuiltinTexts());
    const vlk::ResourceTable& english = vlk::ZekResources();
    QSet<QString> german_words;
    QSet<QString> english_words;
    // Takes one pair of texts. "&Datei" against "&File" puts "datei" on the German side and "file"
    // on the English one; an equal pair adds nothing, as a text left alone says nothing about
    // which words are German.
    const auto compare = [&](const std::string& builtin, const std::string& translated) {
        if (builtin == translated)
            return;
        german_words.unite(WordsOf(builtin));
        english_words.unite(WordsOf(translated));
    };
    const vlk::BuiltinTexts builtin = vlk::ZekBuiltinTexts();
    for (const auto& e : builtin.strings)
        compare(e.text, english.String(e.id));
    for (const auto& e : builtin.dialogs)
        compare(e.text, english.Dialog(e.dialog, e.control));
    for (const auto& e : builtin.menus)
        compare(e.text, english.Menu(e.menu, e.command));
    // Subtracted only after all three lists are read, because a word from one list may turn up in
    // the English of a later one.
    german_words.subtract(english_words);
    // Two words known to be German guard the loop below: with an empty set it would pass without
    // testing anything.
    ASSERT_TRUE(german_words.contains("kennlinie"));
    ASSERT_TRUE(german_words.contains("relativ"));

    for (const std::string& text : EnglishProgramTexts()) {
        // intersect changes the temporary set that WordsOf returns, so german_words stays whole
        // for the next text.
        const QSet<QString> found = WordsOf(text).intersect(german_words);
        EXPECT_TRUE(found.isEmpty()) << '"' << text << "\" has " << QStringList(found.values()).join(' ').toStdString();
    }
}

TEST_F(ZekTest, AValueNotInTheTableKeepsTheGermanTexts)
{
    ChooseLanguage("Englisch");
    CMainFrame& f = Start();
    EXPECT_EQ(MenuTitles(f).front(), "&Datei");
    // The unknown value is left in the registry as it was, neither corrected nor removed.
    EXPECT_EQ(LanguageValue(), "Englisch");
}

// Beside the program: the English pack of its version and a French one of
// another build. Only the first is offered; choosing it asks for a restart.
class LanguageDialogTest : public ZekTest {
protected:
    LanguageDialogTest()
    {
        const fs::path bin = testsupport::BuildBin();
        fs::create_directories(folder());
        fs::copy_file(bin / "ZEK_L_ENG.so", folder() / "ZEK_L_ENG.so");
        // The test pack is put under a French pack's file name, so its name alone does not tell it
        // from a usable one.
        fs::copy_file(bin / "vlk_test_pack_build1.so", folder() / "ZEK_L_FRA.so");
    }
    fs::path folder() const { return env.root() / "packs"; }
    // Set before the constructor body fills the folder; both are done before a test calls Start.
    testsupport::ScopedEnv dirs{"VLK_LANGUAGE_DIRS", (env.root() / "packs").string()};
};

TEST_F(LanguageDialogTest, OffersOnlyPacksOfTheProgramsVersion)
{
    CMainFrame& f = Start();
    dialogs.Expect([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Sprachauswahl");
        auto* list = FindControl<QListWidget>(&d, 1080);
        // A failed ASSERT leaves only this handler, not the test around it.
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), "English");
        auto* ok = FindControl<QPushButton>(&d, 1);
        EXPECT_FALSE(ok->isEnabled());
        // Making the row current also selects it, and the selection is what enables OK.
        list->setCurrentRow(0);
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
    });
    messages.Expect(57362);
    ASSERT_TRUE(f.Execute(cmd::kLanguage));
    EXPECT_EQ(LanguageValue(), "ENG");
    EXPECT_EQ(MenuTitles(f).front(), "&Datei");  // the running program keeps its texts
}

// No message is queued here, unlike in the test above, because the chosen pack is the one already
// in use. Row 0 is English, the one pack offered.
TEST_F(LanguageDialogTest, ChoosingTheActiveLanguageNeedsNoRestart)
{
    ChooseLanguage("ENG");
    CMainFrame& f = Start();
    dialogs.Expect([](QDialog& d) {
        FindControl<QListWidget>(&d, 1080)->setCurrentRow(0);
        FindControl<QPushButton>(&d, 1)->click();
    });
    ASSERT_TRUE(f.Execute(cmd::kLanguage));
    EXPECT_EQ(MenuTitles(f).front(), "&File");
}

// With the German pack beside the English one, a user who chose English
// finds the way back; focus alone puts no language under OK.
TEST_F(LanguageDialogTest, GermanIsOfferedToComeBackToAndOkWaitsForASelection)
{
    fs::copy_file(testsupport::BuildBin() / "ZEK_L_DEU.so", folder() / "ZEK_L_DEU.so");
    ChooseLanguage("ENG");
    CMainFrame& f = Start();
    dialogs.Expect([](QDialog& d) {
        auto* list = FindControl<QListWidget>(&d, 1080);
        ASSERT_EQ(list->count(), 2);
        auto* ok = FindControl<QPushButton>(&d, 1);
        // NoUpdate moves the current row without touching the selection, as keyboard focus does.
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        EXPECT_FALSE(ok->isEnabled()) << "a current row without a selection is no choice";
        // Found by its text, so the test does not depend on the order of the two packs.
        const QList<QListWidgetItem*> german = list->findItems("German (Deutsch)", Qt::MatchExactly);
        ASSERT_EQ(german.size(), 1);
        german.front()->setSelected(true);
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
    });
    messages.Expect(57362);
    ASSERT_TRUE(f.Execute(cmd::kLanguage));
    EXPECT_EQ(LanguageValue(), "DEU");
}

TEST_F(ZekTest, TheAboutBoxShowsTheReleaseAndEveryLoadedModule)
{
    CMainFrame& f = Start();
    dialogs.Expect([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Über ZEK");
        EXPECT_EQ(FindControl<QLabel>(&d, 1098)->text(), "Release 1.5 (Build 29106)");
        const QString modules = d.findChild<QPlainTextEdit*>()->toPlainText();
        // The first module is the test executable itself, since the program's code runs inside it.
        EXPECT_TRUE(modules.startsWith("Geladene Module:\nzek_gui_test  V 1.0.0.0")) << modules.toStdString();
        EXPECT_TRUE(modules.contains("libQt6Widgets.so.6 version not available.")) << modules.toStdString();
    });
    ASSERT_TRUE(f.Execute(cmd::kAbout));
}

// A pack whose release text carries other conversions is not used for it.
TEST_F(ZekTest, APackTextWithForeignConversionsCannotReachTheAboutBox)
{
    CMainFrame& f = Start();
    // The pack enters the running program's table after Start. The release line expected below is
    // the same as in the test before, so the pack's own text was passed over.
    vlk::ZekResources().UsePack(
        vlk::LoadedLanguagePack::Load((testsupport::BuildBin() / "vlk_test_pack_format.so").string()));
    dialogs.Expect([](QDialog& d) {
        EXPECT_EQ(FindControl<QLabel>(&d, 1098)->text(), "Release 1.5 (Build 29106)");
    });
    ASSERT_TRUE(f.Execute(cmd::kAbout));
}

}  // namespace
}  // namespace zek::test
