#pragma once
// A document of the main program: one thing the user opened, without
// widgets. Its views show it; it tells them and the frame of changes by
// signal. A document lives as long as the child frame of its view (it is
// that frame's child object). GUI thread only.

#include <QObject>
#include <QString>

#include "commands/command_target.h"

namespace zek {

class CDocument : public QObject, public CCommandTarget {
    Q_OBJECT
public:
    explicit CDocument(int kind);

    // The kind of its template (relay parameters 1, trip values 2, PC set
    // 4, handheld set 6).
    int kind() const { return kind_; }
    const QString& title() const { return title_; }
    void SetTitle(const QString& title);
    bool IsModified() const { return modified_; }
    void SetModified(bool modified);

    // Right after the template made it.
    virtual void OnNewDocument() {}
    // Asked before the document closes (its window, the program): true
    // when it may close, after saving or with the user's consent.
    virtual bool CanClose() { return true; }
    // The document's window has closed; the object goes a little later.
    virtual void OnCloseDocument() {}

signals:
    void TitleChanged(const QString& title);
    void ModifiedChanged(bool modified);

private:
    int kind_;
    QString title_;
    bool modified_ = false;
};

}  // namespace zek
