#include "progress_bar.h"

#include <QAccessible>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <utility>

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {}

void ProgressBar::setBackdrop(QWidget* backdrop) {
    backdrop_ = backdrop;
    groove_ = QPixmap();
    setAttribute(Qt::WA_OpaquePaintEvent, backdrop != nullptr);
    update();
}

void ProgressBar::setValue(int value) {
    if (value == this->value())
        return;
    if (mayHoldBack(value)) {
        // A value held back has asked for the paint that will hand it over.
        if (!std::exchange(heldBack_, value))
            update();
        return;
    }
    handOver();
    setValueUnpainted(value);
    update();
}

void ProgressBar::setRange(int minimum, int maximum) {
    handOver();
    QProgressBar::setRange(minimum, maximum);
}

void ProgressBar::setMinimum(int minimum) {
    handOver();
    QProgressBar::setMinimum(minimum);
}

void ProgressBar::setMaximum(int maximum) {
    handOver();
    QProgressBar::setMaximum(maximum);
}

void ProgressBar::reset() {
    heldBack_.reset();
    QProgressBar::reset();
}

// A hidden bar gets no paint to hand the value over, a shown text and an assistive technology
// read it from QProgressBar, and outside the range QProgressBar decides what the value becomes.
bool ProgressBar::mayHoldBack(int value) const {
    return isVisible() && !isTextVisible() && minimum() <= value && value <= maximum() && !QAccessible::isActive();
}

void ProgressBar::handOver() {
    if (const std::optional<int> value = std::exchange(heldBack_, std::nullopt))
        setValueUnpainted(*value);
}

void ProgressBar::setValueUnpainted(int value) {
    // The bar has no children, so the attribute alone is what setUpdatesEnabled would change;
    // setUpdatesEnabled(true) would also ask for a paint, even from inside one.
    const bool wasDisabled = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    QProgressBar::setValue(value);
    setAttribute(Qt::WA_UpdatesDisabled, wasDisabled);
}

void ProgressBar::hideEvent(QHideEvent* event) {
    // A hidden bar is not painted.
    handOver();
    QProgressBar::hideEvent(event);
}

QString ProgressBar::text() const { return isTextVisible() ? QProgressBar::text() : QString(); }

void ProgressBar::paintEvent(QPaintEvent* event) {
    handOver();
    if (minimum() != maximum() && !backdrop_) {
        QProgressBar::paintEvent(event);
        return;
    }
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    if (minimum() == maximum()) {
        option.maximum = option.minimum + 1;
        option.progress = option.minimum;
    }
    QStylePainter painter(this);
    if (!backdrop_) {
        painter.drawControl(QStyle::CE_ProgressBar, option);
        return;
    }
    // The groove, the contents and the label, as the style puts a whole bar together.
    painter.drawPixmap(0, 0, groove(option));
    QStyleOptionProgressBar part = option;
    part.rect = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
    painter.drawControl(QStyle::CE_ProgressBarContents, part);
    if (option.textVisible) {
        part.rect = style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, this);
        painter.drawControl(QStyle::CE_ProgressBarLabel, part);
    }
}

const QPixmap& ProgressBar::groove(const QStyleOptionProgressBar& option) {
    const QPoint at = mapTo(window(), QPoint()) - backdrop_->mapTo(window(), QPoint());
    const GrooveKey key{size(), at, option.state, option.palette.cacheKey()};
    if (!groove_.isNull() && key == grooveKey_)
        return groove_;

    grooveKey_ = key;
    groove_ = QPixmap(size() * devicePixelRatio());
    groove_.setDevicePixelRatio(devicePixelRatio());
    QPainter painter(&groove_);
    backdrop_->render(&painter, QPoint(), QRegion(QRect(at, size())), QWidget::DrawWindowBackground);
    QStyleOptionProgressBar part = option;
    part.rect = style()->subElementRect(QStyle::SE_ProgressBarGroove, &option, this);
    style()->drawControl(QStyle::CE_ProgressBarGroove, &part, &painter, this);
    return groove_;
}
