/*
 * Gathers the texts of dialog 100 in the current language and shows them in a modal about box. The
 * release line is formatted with kRelease and kBuild, passed in that order.
 */
#include "app/about_dialog.h"

#include <QIcon>

#include "documents/texts.h"
#include "ui/about_box.h"
#include "ui/modal.h"

namespace zek {
namespace {

constexpr std::uint32_t kDialog = 100;
constexpr std::uint32_t kReleaseText = 1098;

}  // namespace

void ShowAbout(QWidget* parent)
{
    const vlk::CAboutTexts texts{
        DialogText(kDialog, 0),
        QString::fromStdString(
            vlk::ZekResources().FormatDialog(kDialog, kReleaseText, {std::string(kRelease), std::string(kBuild)})),
        kReleaseText,
        DialogText(kDialog, vlk::zek_text::kStatic1),
        vlk::zek_text::kStatic1,
        "version not available.",
        DialogText(kDialog, 1),
    };
    vlk::CAboutBox about(texts, QIcon(":/zek/icons/zek.svg"), parent);
    vlk::RunModal(about);
}

}  // namespace zek
