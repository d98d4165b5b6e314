/*
 * Builds print rows for tests and stands in for a user who answers file and printer dialogs. A
 * test queues its answers with Expect before the code under test asks; each guard object installs
 * a chooser that takes them from the front, and its destructor restores the earlier chooser and
 * fails the test if answers are left. The PDF helpers close the loop: one answer sends the job to
 * a file, which is then read back as text.
 */
#include "print_test_support.h"

#include <algorithm>

#include "testsupport/testsupport.h"

namespace pwtest {

dt_print_data Row(std::int32_t kind, std::vector<std::string> texts)
{
    dt_print_data row;
    row.first_word = 1;
    row.column_count = static_cast<std::int32_t>(texts.size());
    row.row_kind = kind;
    for (std::size_t i = 0; i < texts.size() && i < row.column_texts.size(); ++i)
        row.column_texts[i] = std::move(texts[i]);
    return row;
}

dt_print_data TitleRow(std::vector<std::string> headings, std::string title, std::string second_heading)
{
    dt_print_data row = Row(4, std::move(headings));
    row.title = std::move(title);
    row.second_heading = std::move(second_heading);
    return row;
}

std::list<dt_print_data> NumberedRows(int count)
{
    // A count of 2 gives three rows: the title row, then "Zeile 1" with "1.00" and "Zeile 2" with
    // "2.00". Zero or a negative count gives the title row alone.
    std::list<dt_print_data> rows{TitleRow({"Parameter", "Wert", "Anregewert"}, "Abgang 3", "Markierte Parameter")};
    for (int n = 1; n <= count; ++n)
        rows.push_back(Row(0, {"Zeile " + std::to_string(n), std::to_string(n) + ".00", "x"}));
    return rows;
}

vlk::CPrintDialogSetup Setup(std::string application_name, std::string settings_name)
{
    return {std::move(application_name), std::move(settings_name), {"", "ZEK_DATEI.TXT"}, kDriverVersion};
}

FileAnswers::FileAnswers()
{
    // The lambda holds this, so the object must stay at its address while installed. Guards of the
    // same type that overlap must end in reverse order, or an outdated chooser is put back.
    previous_ = vlk::SetFileChooser([this](const vlk::CFileChoice& choice) {
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected file choice";
            return QStringList();
        }
        // The entry leaves the queue before its check runs, so a check may call Expect itself
        // without disturbing the entry in use.
        auto [answer, check] = std::move(answers_.front());
        answers_.pop_front();
        if (check)
            check(choice);
        return answer;
    });
}

FileAnswers::~FileAnswers()
{
    vlk::SetFileChooser(std::move(previous_));
    if (!answers_.empty())
        ADD_FAILURE() << answers_.size() << " expected file choice(s) not asked";
}

void FileAnswers::Expect(QStringList answer, Check check)
{
    answers_.emplace_back(std::move(answer), std::move(check));
}

PrinterAnswers::PrinterAnswers()
{
    previous_ = vlk::SetPrinterChooser([this](QPrinter& printer, const vlk::CPrinterChoice& choice) {
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected printer choice";
            return false;
        }
        // Unlike the optional check of a file choice, the answer is called untested: an empty
        // function would throw std::bad_function_call.
        const Answer answer = std::move(answers_.front());
        answers_.pop_front();
        return answer(printer, choice);
    });
}

PrinterAnswers::~PrinterAnswers()
{
    vlk::SetPrinterChooser(std::move(previous_));
    if (!answers_.empty())
        ADD_FAILURE() << answers_.size() << " expected printer choice(s) not asked";
}

void PrinterAnswers::Expect(Answer answer)
{
    answers_.push_back(std::move(answer));
}

PrinterAnswers::Answer PrintToPdf(const std::filesystem::path& file)
{
    // Captures the path by value because the answer runs later, when the caller's argument may be
    // gone.
    return [file](QPrinter& printer, const vlk::CPrinterChoice& choice) {
        EXPECT_EQ(choice.mode, vlk::PrinterDialogMode::Print);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file.string()));
        printer.setPrintRange(QPrinter::AllPages);
        printer.setPageOrder(QPrinter::FirstPageFirst);
        return true;
    };
}

std::string PdfText(const std::filesystem::path& file)
{
    const testsupport::RunResult result = testsupport::Run({"pdftotext", "-layout", file.string(), "-"});
    // EXPECT rather than ASSERT, since ASSERT needs a void function; after a failure the caller
    // still gets whatever text came out.
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

int PdfPageCount(const std::filesystem::path& file)
{
    const std::string text = PdfText(file);
    return static_cast<int>(std::count(text.begin(), text.end(), '\f'));
}

}  // namespace pwtest
