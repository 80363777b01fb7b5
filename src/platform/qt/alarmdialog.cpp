// The alarm dialog's widgets, laid out at their twips positions / 15.
#include "platform/qt/alarmdialog.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace tw::qt {

namespace {

Qt::CheckState stateOf(int16_t value) {
    switch (value) {
        case 1: return Qt::Checked;
        case 2: return Qt::PartiallyChecked;  // dimmed
        default: return Qt::Unchecked;
    }
}

int16_t valueOf(int state) {
    switch (state) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
    }
}

// A rectangle given in twips, in pixels.
QRect twips(int left, int top, int width, int height) { return {left / 15, top / 15, width / 15, height / 15}; }

QLabel* label(QWidget* parent, const char* text, QRect at, bool sizedToText) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(at);
    if (sizedToText) l->adjustSize();
    return l;
}

}  // namespace

void OnBox::nextCheckState() {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

AlarmDialogView::AlarmDialogView(AlarmFields& fields)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowSystemMenuHint),
      fields_(&fields) {
    setWindowTitle(QStringLiteral("Timer Setting"));
    // The layout is made for the system's 8-point dialog font: 11 pixels.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    setFixedSize(twips(0, 0, 3270, 5070).size());
    setSizeGripEnabled(false);

    label(this, "hour         minute", twips(1440, 120, 1380, 180), true);
    for (size_t i = 0; i < kAlarmSlots; ++i) {
        const int top = 360 + 960 * static_cast<int>(i);
        auto* frame = new QGroupBox(QStringLiteral("Timer %1").arg(i + 1), this);
        frame->setGeometry(twips(120, top, 3015, 855));
        frame->setFocusPolicy(Qt::NoFocus);

        check_[i] = new OnBox(QStringLiteral("ON"), frame);
        check_[i]->setGeometry(twips(120, 240, 735, 375));
        check_[i]->setTristate(true);
        hour_[i] = new QLineEdit(frame);
        hour_[i]->setGeometry(twips(1200, 240, 615, 375));
        label(frame, ":", twips(1920, 360, 375, 375), false);
        minute_[i] = new QLineEdit(frame);
        minute_[i]->setGeometry(twips(2160, 240, 615, 375));
        for (QLineEdit* e : {hour_[i], minute_[i]})
            e->setMaxLength(std::numeric_limits<int>::max());  // any length, nothing filtered

        connect(check_[i], &QCheckBox::stateChanged, this, [this, i](int state) {
            if (!loading_ && fields_) fields_->check[i] = valueOf(state);
        });
        connect(hour_[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (fields_) fields_->hour[i] = text.toStdString();
        });
        connect(minute_[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (fields_) fields_->minute[i] = text.toStdString();
        });
    }
    label(this, "* input hour between 0 - 23", twips(960, 4200, 2145, 180), true);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setGeometry(twips(840, 4560, 1095, 375));
    cancel_ = new QPushButton(QStringLiteral("cancel"), this);
    cancel_->setGeometry(twips(2040, 4560, 1095, 375));
    for (QPushButton* b : {ok_, cancel_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (onOk) onOk();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (onCancel) onCancel();
    });

    // The focus order: "cancel", then each slot's box, hour and minute, then "OK".
    QWidget* previous = cancel_;
    for (size_t i = 0; i < kAlarmSlots; ++i)
        for (QWidget* w : {static_cast<QWidget*>(check_[i]), static_cast<QWidget*>(hour_[i]),
                           static_cast<QWidget*>(minute_[i])}) {
            setTabOrder(previous, w);
            previous = w;
        }
    setTabOrder(previous, ok_);
    cancel_->setFocus();  // tab index 0 has the focus when the dialog is first shown

    reload();
}

void AlarmDialogView::reload() {
    if (!fields_) return;
    loading_ = true;
    for (size_t i = 0; i < kAlarmSlots; ++i) {
        check_[i]->setCheckState(stateOf(fields_->check[i]));
        hour_[i]->setText(QString::fromStdString(fields_->hour[i]));
        minute_[i]->setText(QString::fromStdString(fields_->minute[i]));
    }
    loading_ = false;
}

void AlarmDialogView::unbind() { fields_ = nullptr; }

void AlarmDialogView::closeEvent(QCloseEvent* e) {
    e->ignore();  // the core unloads the dialog, or not
    if (fields_ && onCloseBox) onCloseBox();
}

void AlarmDialogView::keyPressEvent(QKeyEvent* e) {
    // No button is the dialog's cancel button: Esc does nothing.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace tw::qt
