#pragma once

#include <QMessageBox>
#include <QString>
#include <optional>

class QWidget;

// The modal questions and notices of the window, and the hand-over of an address to the
// desktop. The window asks through this seam so that tests can answer in place of a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The typed text unchanged, or an empty text when the person cancels.
    virtual QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText) = 0;
    virtual void MessageDlg(const QString& caption, const QString& text, QMessageBox::Icon icon) = 0;
    // The chosen folder, or nothing when the person cancels.
    virtual std::optional<QString> SelectDirectory(const QString& title) = 0;
    virtual void OpenAddress(const QString& address) = 0;
};

// The real dialogs: Qt's boxes with plain text, owned by `owner`.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* owner);

    QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText) override;
    void MessageDlg(const QString& caption, const QString& text, QMessageBox::Icon icon) override;
    std::optional<QString> SelectDirectory(const QString& title) override;
    void OpenAddress(const QString& address) override;

private:
    QWidget* owner_;
};
