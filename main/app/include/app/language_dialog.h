#pragma once
// The language selection (dialog 169): the usable language packs beside the
// program; the choice is stored for the next start. GUI thread only.

#include <QDialog>

#include <memory>

class QListWidget;
class QPushButton;

namespace vlk {
class CLanguageSupport;
struct LanguageEntry;
}  // namespace vlk

namespace zek {

class CLanguageDialog : public QDialog {
    Q_OBJECT
public:
    explicit CLanguageDialog(QWidget* parent = nullptr);
    ~CLanguageDialog() override;

private:
    void OnOk();
    int SelectedRow() const;

    std::unique_ptr<vlk::CLanguageSupport> support_;
    std::uint16_t wanted_;
    QListWidget* list_;
    QPushButton* ok_;
};

// The language support of the main program: application key "ZEK", this
// program's version, and the languages' own names from Qt.
std::unique_ptr<vlk::CLanguageSupport> MakeLanguageSupport();

}  // namespace zek
