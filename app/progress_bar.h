#pragma once

#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <optional>

class QStyleOptionProgressBar;

// A progress bar that stays an empty bar when its range is empty, where Qt would draw a
// busy animation.
class ProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget* parent = nullptr);

    // Has the bar paint, under itself, what `backdrop` (a widget behind it, such as a picture
    // that does not change) shows there, so that a change of the bar repaints the bar alone.
    void setBackdrop(QWidget* backdrop);

    // Takes the value as QProgressBar does, but leaves the painting to the window's next
    // paint, where QProgressBar repaints at once. While the bar is shown with its text hidden
    // and no assistive technology listens, a value within the range is held here and reaches
    // QProgressBar (and its valueChanged) with the next paint: QProgressBar builds a style
    // option and an accessibility event for every value, thousands a second during a run.
    void setValue(int value);
    int value() const { return heldBack_.value_or(QProgressBar::value()); }

    // QProgressBar's range setters with a value held back handed over first. They and value()
    // hide QProgressBar's, which are not virtual: through a QProgressBar pointer, the value is
    // the one last handed over.
    void setRange(int minimum, int maximum);
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void reset();

    // The text only where it is shown: QProgressBar formats its numbers on every change of the
    // value, even while the text is hidden.
    QString text() const override;

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct GrooveKey {
        QSize size;
        QPoint at;
        QStyle::State state;
        qint64 palette = 0;
        bool operator==(const GrooveKey&) const = default;
    };

    bool mayHoldBack(int value) const;
    void handOver();
    // Gives QProgressBar the value without the repaint that it would make at once.
    void setValueUnpainted(int value);

    // The backdrop under the bar with the style's empty groove over it, drawn once.
    const QPixmap& groove(const QStyleOptionProgressBar& option);

    std::optional<int> heldBack_;
    QPointer<QWidget> backdrop_;
    QPixmap groove_;
    GrooveKey grooveKey_;
};
