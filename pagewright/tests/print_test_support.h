// Shared by the print driver's tests: rows as a host hands them over,
// answers to the file and printer choices in place of a user, and the text
// of a PDF file as pdftotext reads it.
#pragma once

#include <gtest/gtest.h>

#include <QPrinter>
#include <QStringList>

#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "pagewright/pagewright_gui_interface.h"
#include "pagewright/printer_chooser.h"
#include "pagewright/print_list_dlg.h"
#include "ui/file_chooser.h"

namespace pwtest {

inline constexpr VlkModuleVersion kDriverVersion{
    VLK_MODULE_VERSION_ABI, {VLK_PROJECT_VERSION}, "Pagewright", "Copyright (C) 2026 VLK", 0x0409};

// A row of the given kind with its column texts.
dt_print_data Row(std::int32_t kind, std::vector<std::string> texts = {});

// The column-title row (kind 4) that starts every job.
dt_print_data TitleRow(std::vector<std::string> headings, std::string title, std::string second_heading = {});

// A title row with headings "Parameter", "Wert", "Anregewert" and count
// data rows "Zeile <n>", "<n>.00", "x".
std::list<dt_print_data> NumberedRows(int count);

vlk::CPrintDialogSetup Setup(std::string application_name = "ZEK", std::string settings_name = "ZEK");

// Answers file choices in order; a choice the test did not expect fails it.
class FileAnswers {
public:
    using Check = std::function<void(const vlk::CFileChoice& choice)>;
    FileAnswers();
    ~FileAnswers();
    void Expect(QStringList answer, Check check = {});

private:
    std::deque<std::pair<QStringList, Check>> answers_;
    vlk::FileChooser previous_;
};

// Answers printer choices in order; a choice the test did not expect fails it.
class PrinterAnswers {
public:
    using Answer = std::function<bool(QPrinter& printer, const vlk::CPrinterChoice& choice)>;
    PrinterAnswers();
    ~PrinterAnswers();
    void Expect(Answer answer);

private:
    std::deque<Answer> answers_;
    vlk::PrinterChooser previous_;
};

// An answer that prints to a PDF file.
PrinterAnswers::Answer PrintToPdf(const std::filesystem::path& file);

// The text of a PDF file by pdftotext -layout; pages end in form feeds.
std::string PdfText(const std::filesystem::path& file);
int PdfPageCount(const std::filesystem::path& file);

}  // namespace pwtest
