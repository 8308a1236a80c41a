#pragma once

#include <QProgressBar>

// A progress bar that stays an empty bar when its range is empty, where Qt would draw a
// busy animation.
class ProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
