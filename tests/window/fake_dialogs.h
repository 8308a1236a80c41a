#pragma once

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "dialogs.h"

// Answers the window's dialogs in place of a person and records what it was shown.
class FakeDialogs : public Dialogs {
public:
    struct Message {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
    };

    std::deque<QString> inputAnswers;                 // an empty deque answers like Cancel
    std::deque<std::optional<QString>> folderAnswers;  // nothing answers like Cancel
    std::vector<Message> messages;
    QStringList inputCaptions, inputPrompts, folderTitles, openedAddresses;
    std::function<void(const Message&)> onMessage;     // looks at the window while a box is open

    QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText) override {
        inputCaptions << caption;
        inputPrompts << prompt;
        if (inputAnswers.empty())
            return defaultText;
        QString answer = inputAnswers.front();
        inputAnswers.pop_front();
        return answer;
    }

    void MessageDlg(const QString& caption, const QString& text, QMessageBox::Icon icon) override {
        messages.push_back({caption, text, icon});
        if (onMessage)
            onMessage(messages.back());
    }

    std::optional<QString> SelectDirectory(const QString& title) override {
        folderTitles << title;
        if (folderAnswers.empty())
            return std::nullopt;
        // Swapped out: GCC 12 warns that a copied optional QString may be uninitialized.
        std::optional<QString> answer;
        answer.swap(folderAnswers.front());
        folderAnswers.pop_front();
        return answer;
    }

    void OpenAddress(const QString& address) override { openedAddresses << address; }
};
