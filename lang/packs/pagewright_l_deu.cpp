// The German language pack of the print driver (PAGEWRIGHT_L_DEU.so): every
// text of the driver's built-in English table, by the same numbers. Texts
// with printf conversions keep the built-in text's conversions in the same
// order, or the driver ignores them.

#include "lang/language_pack.h"
#include "lang/pack_tables.h"
#include "lang/pagewright_texts.h"

namespace {

using namespace vlk::pagewright_text;
using vlk::DialogText;
using vlk::MenuText;
using vlk::StringText;

// Lookup searches by id, so the order of entries is free, and an id left out falls back to the
// English text. Arguments fill the conversions from left to right: in "Seite %d von %d" the page
// comes first, then the total. Turning one %d into %s would make FormatString take the English
// text instead.
constexpr StringText kStrings[] = {
    {kJobName, "Pagewright"},
    {kDefaultPageHeader, "VLK- App. PC-Software\r\nDies ist die Kopfzeile der Datei\r\n"},
    {kDefaultPageFooter, "Pagewright\r\nVLK-App. PC-Software "},
    {kPageOf, "Seite %d von %d"},
    {kVersionLine, "Druckertreiber Version: %s, %s"},
    {kFontStylesTab, "Schriftarten"},
    {kMarginsTab, "Ränder"},
    {kPrintCaption, "Drucken:  "},
    {kCannotCreateFile, "Die Datei konnte nicht angelegt werden!"},
    {kPreviewCaption, "Seitenansicht"},
    {kPrintDate, "Druckdatum: %s"},
    {kTextFileFilter, "Textdateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*||"},
    {kRangeMessage, "Bitte geben Sie eine ganze Zahl zwischen %d und %d ein."},
    {kNoRoomMessage, "Die Seite lässt keinen Platz für die Tabelle. Verkleinern Sie die Ränder oder die Schriften."},
    {kPrintFailedMessage, "Der Druckauftrag konnte nicht gestartet werden."},
    {kPdfFileFilter, "PDF-Dateien (*.pdf)|*.pdf|Alle Dateien (*.*)|*.*||"},
};

// An entry is found by dialog and control together, since control numbers repeat between dialogs:
// 2 is the close button in both the page setup and the print dialog. The letters after & are
// distinct within the margins tab (O, L, R, U).
constexpr DialogText kDialogs[] = {
    {kDialogFontStyles, kStatic1, "Kopfzeile:"},
    {kDialogFontStyles, kStatic2, "Inhalt:"},
    {kDialogFontStyles, kStatic3, "Fußzeile:"},
    {kDialogFontStyles, 1052, "Schriftart der Kopfzeile"},
    {kDialogFontStyles, 1053, "Schriftgröße der Kopfzeile"},
    {kDialogFontStyles, 1058, "Text der Kopfzeile"},
    {kDialogFontStyles, 1056, "Schriftart des Inhalts"},
    {kDialogFontStyles, 1057, "Schriftgröße des Inhalts"},
    {kDialogFontStyles, 1054, "Schriftart der Fußzeile"},
    {kDialogFontStyles, 1055, "Schriftgröße der Fußzeile"},
    {kDialogFontStyles, 1050, "Text der Fußzeile"},
    {kDialogMargins, 1030, "&Oben:"},
    {kDialogMargins, 1021, "&Links:"},
    {kDialogMargins, 1031, "&Rechts:"},
    {kDialogMargins, 1027, "&Unten:"},
    {kDialogPageSetup, 0, "Seite einrichten"},
    {kDialogPageSetup, 1, "Drucken..."},
    {kDialogPageSetup, 1014, "Seitenansicht..."},
    {kDialogPageSetup, 1015, "Als Standard speichern"},
    {kDialogPageSetup, 2, "Schließen"},
    {kDialogPrintList, 1000, "Zu druckende Zeilen"},
    {kDialogPrintList, 1002, "Überschrift"},
    {kDialogPrintList, 1003, "Hinweis"},
    {kDialogPrintList, 1004, "<Druckertreiber Version>"},
    {kDialogPrintList, 1005, "<Druckdatum>"},
    {kDialogPrintList, 1008, "Druckereinrichtung..."},
    {kDialogPrintList, 1006, "Drucken..."},
    {kDialogPrintList, 1009, "Seite einrichten..."},
    {kDialogPrintList, 1007, "Seitenansicht..."},
    {kDialogPrintList, 1017, "In Datei exportieren..."},
    {kDialogPrintList, 2, "Schließen"},
};

constexpr MenuText kMenus[] = {
    {kMenuPreview, kPopupFile, "&Datei"},
    {kMenuPreview, 57607, "&Drucken...\tStrg+P"},
    {kMenuPreview, kPreviewClose, "&Schließen\tEsc"},
    {kMenuPreview, kPopupView, "&Ansicht"},
    {kMenuPreview, kPreviewZoomIn, "Ver&größern\tStrg++"},
    {kMenuPreview, kPreviewZoomOut, "Ver&kleinern\tStrg+-"},
    {kMenuPreview, kPreviewFitWidth, "&Breite einpassen"},
    {kMenuPreview, kPreviewFitPage, "&Seite einpassen"},
    {kMenuPreview, kPreviewFirst, "&Erste Seite\tStrg+Pos1"},
    {kMenuPreview, kPreviewPrevious, "&Vorige Seite\tBild auf"},
    {kMenuPreview, kPreviewNext, "&Nächste Seite\tBild ab"},
    {kMenuPreview, kPreviewLast, "&Letzte Seite\tStrg+Ende"},
};

}  // namespace

// C linkage keeps the exported name unmangled and default visibility keeps it in the library's
// dynamic symbols, so it can be looked up by name at run time.
extern "C" __attribute__((visibility("default"))) const VlkLanguagePack* vlk_language_pack(void)
{
    // Static, because the caller keeps the returned pointer after the call. The low 10 bits of
    // 0x0407 are 0x07, the primary language listed for DEU. The table addresses are template
    // arguments, so each lookup is a plain function pointer without state. The texts live in this
    // library and are valid only while it stays loaded.
    static const VlkLanguagePack pack{VLK_LANGUAGE_PACK_ABI, 0x0407, vlk::PackString<kStrings>,
                                      vlk::PackDialog<kDialogs>, vlk::PackMenu<kMenus>};
    return &pack;
}
