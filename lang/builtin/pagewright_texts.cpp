// The print driver's built-in texts (English). Numbers and texts are those
// of the driver's resources; keep them exactly.

#include "lang/pagewright_texts.h"

namespace vlk {
namespace {

using namespace pagewright_text;

constexpr StringText kStrings[] = {
    {102, "Pagewright"},
    {103, "VLK- App. PC-Software\r\nThis is the header of the file\r\n"},
    {104, "Pagewright\r\nVLK-App. PC-Software "},
    {105, "Page %d of %d"},
    {106, "Printdriver Version: %s, %s"},
    {107, "Font Styles"},
    {108, "Margins"},
    {109, "Print:  "},
    {110, "Couldn't create the file!"},
    {111, "Print Preview"},
    {112, "Printdate: %s"},
    {113, "Text files (*.txt)|*.txt|All Files (*.*)|*.*||"},
    {kRangeMessage, "Please enter an integer between %d and %d."},
    {kNoRoomMessage, "The page leaves no room for the table. Make the margins or the fonts smaller."},
    {kPrintFailedMessage, "The print job could not be started."},
    {kPdfFileFilter, "PDF files (*.pdf)|*.pdf|All Files (*.*)|*.*||"},
};

// Captions are control 0. A label that names an edit is keyed by the edit.
// Controls without a text of their own have their accessible names here.
constexpr DialogText kDialogs[] = {
    // Page setup: the font styles tab
    {103, kStatic1, "Header:"},
    {103, kStatic2, "Content:"},
    {103, kStatic3, "Footer:"},
    {103, 1052, "Header font"},
    {103, 1053, "Header font size"},
    {103, 1058, "Header text"},
    {103, 1056, "Content font"},
    {103, 1057, "Content font size"},
    {103, 1054, "Footer font"},
    {103, 1055, "Footer font size"},
    {103, 1050, "Footer text"},
    // Page setup: the margins tab
    {104, 1030, "&Top:"},
    {104, 1021, "&Left:"},
    {104, 1031, "&Right:"},
    {104, 1027, "&Bottom:"},
    // Page setup
    {105, 0, "Page Setup"},
    {105, 1, "Print..."},
    {105, 1014, "Print Preview..."},
    {105, 1015, "Save as Default"},
    {105, 2, "Close"},
    // Print dialog
    {145, 1000, "Rows to print"},
    {145, 1002, "Header"},
    {145, 1003, "Indication"},
    {145, 1004, "<Printdriver Version>"},
    {145, 1005, "<Printdate>"},
    {145, 1008, "Printer Setup..."},
    {145, 1006, "Print..."},
    {145, 1009, "Page Setup..."},
    {145, 1007, "Print Preview..."},
    {145, 1017, "Export to File..."},
    {145, 2, "Close"},
};

constexpr MenuText kMenus[] = {
    {kMenuPreview, kPopupFile, "&File"},
    {kMenuPreview, 57607, "&Print...\tCtrl+P"},
    {kMenuPreview, kPreviewClose, "&Close\tEsc"},
    {kMenuPreview, kPopupView, "&View"},
    {kMenuPreview, kPreviewZoomIn, "Zoom &In\tCtrl++"},
    {kMenuPreview, kPreviewZoomOut, "Zoom &Out\tCtrl+-"},
    {kMenuPreview, kPreviewFitWidth, "Fit &Width"},
    {kMenuPreview, kPreviewFitPage, "Fit &Page"},
    {kMenuPreview, kPreviewFirst, "&First Page\tCtrl+Home"},
    {kMenuPreview, kPreviewPrevious, "P&revious Page\tPgUp"},
    {kMenuPreview, kPreviewNext, "&Next Page\tPgDown"},
    {kMenuPreview, kPreviewLast, "&Last Page\tCtrl+End"},
};

}  // namespace

BuiltinTexts PagewrightBuiltinTexts()
{
    return {kStrings, kDialogs, kMenus};
}

ResourceTable& PagewrightResources()
{
    static ResourceTable table(PagewrightBuiltinTexts());
    return table;
}

}  // namespace vlk
