// The alarm dialog's widgets, built from the layout table at 15 twips to the pixel.
#include "platform/qt/alarmdialog.h"

#include "platform/qt/scale.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/convert.h"
#include "platform/dialog.h"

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

// The layout is placed at 15 twips to the logical pixel, at the desktop's scale.
double twipsPerPixel() { return 15 / screenScale(); }

QRect pixels(const DialogControl& c) {
    const double t = twipsPerPixel();
    return {twipsToPixels(c.left, t), twipsToPixels(c.top, t), twipsToPixels(c.width, t), twipsToPixels(c.height, t)};
}

QLabel* label(QWidget* parent, const char* text, QRect at, bool sizedToText) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(at);
    if (sizedToText) l->adjustSize();
    return l;
}

}  // namespace

void OnBox::nextCheckState() { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }

AlarmDialogView::AlarmDialogView(AlarmFields& fields)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowSystemMenuHint),
      fields_(&fields) {
    setWindowTitle(QString::fromLatin1(kAlarmDialogCaption));
    // The layout is made for the system's 8-point dialog font: 11 pixels.
    QFont small = font();
    small.setPixelSize(static_cast<int>(std::lround(11 * screenScale())));
    setFont(small);
    setFixedSize(twipsToPixels(kAlarmDialogWidthTwips, twipsPerPixel()),
                 twipsToPixels(kAlarmDialogHeightTwips, twipsPerPixel()));
    setSizeGripEnabled(false);

    // The widgets in the table's order, each frame before the controls it holds, which are
    // its children and placed from its corner.
    std::array<QGroupBox*, kAlarmSlots> frames{};
    std::vector<std::pair<int, QWidget*>> focusOrder;  // tab index, widget
    for (const DialogControl& c : kAlarmDialogControls) {
        QWidget* parent = c.frame < 0 ? static_cast<QWidget*>(this) : frames.at(static_cast<size_t>(c.frame));
        const auto slot = static_cast<size_t>(c.slot < 0 ? 0 : c.slot);
        const QString caption = QString::fromLatin1(c.caption);
        QWidget* w = nullptr;
        switch (c.kind) {
            case ControlKind::label:
            case ControlKind::autoSizedLabel:
                label(parent, c.caption, pixels(c), c.kind == ControlKind::autoSizedLabel);
                break;
            case ControlKind::frame:
                frames.at(slot) = new QGroupBox(caption, parent);
                frames[slot]->setGeometry(pixels(c));
                frames[slot]->setFocusPolicy(Qt::NoFocus);
                break;
            case ControlKind::checkBox:
                w = check_.at(slot) = new OnBox(caption, parent);
                check_[slot]->setTristate(true);
                connect(check_[slot], &QCheckBox::stateChanged, this, [this, slot](int state) {
                    if (!loading_ && fields_) fields_->check[slot] = valueOf(state);
                });
                break;
            case ControlKind::textBox: {
                auto* edit = new QLineEdit(parent);
                edit->setMaxLength(std::numeric_limits<int>::max());  // any length, nothing filtered
                const bool hour = c.role == Role::hour;
                (hour ? hour_ : minute_).at(slot) = edit;
                connect(edit, &QLineEdit::textEdited, this, [this, slot, hour](const QString& text) {
                    if (fields_) (hour ? fields_->hour : fields_->minute)[slot] = text.toStdString();
                });
                w = edit;
                break;
            }
            case ControlKind::button: {
                auto* b = new QPushButton(caption, parent);
                // Neither button is the dialog's default.
                b->setAutoDefault(false);
                b->setDefault(false);
                const bool ok = c.role == Role::ok;
                (ok ? ok_ : cancel_) = b;
                connect(b, &QPushButton::clicked, this, [this, ok] {
                    if (const auto& report = ok ? onOk : onCancel) report();
                });
                w = b;
                break;
            }
        }
        if (w != nullptr) {
            w->setGeometry(pixels(c));
            focusOrder.emplace_back(c.tabIndex, w);
        }
    }

    // The focus order of the tab index: "cancel", then each slot's box, hour and minute, then "OK".
    std::sort(focusOrder.begin(), focusOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < focusOrder.size(); ++i) setTabOrder(focusOrder[i - 1].second, focusOrder[i].second);
    focusOrder.front().second->setFocus();  // tab index 0 has the focus when the dialog is first shown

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
