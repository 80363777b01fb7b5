// The alarm dialog F3 on the screen: "Timer Setting", four frames of an "ON" box, an hour and a
// minute, two hints, "OK" and "cancel". The widgets write the user's edits straight into the
// core's fields and reload from them when told; the buttons and the close box are reported.
#pragma once

#include <QCheckBox>
#include <QDialog>

#include <array>
#include <functional>

#include "platform/platform.h"

class QLineEdit;
class QPushButton;

namespace tw::qt {

// A check box that a click only marks or clears, as the system's check boxes do; the dimmed
// state (2) is shown but never reached by a click.
class OnBox final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};

class AlarmDialogView final : public QDialog {
public:
    explicit AlarmDialogView(AlarmFields& fields);

    void reload();  // the widgets from the fields
    void unbind();  // the fields are gone: edits go nowhere from now on

    std::function<void()> onOk, onCancel, onCloseBox;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    AlarmFields* fields_;
    std::array<OnBox*, kAlarmSlots> check_{};
    std::array<QLineEdit*, kAlarmSlots> hour_{}, minute_{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool loading_ = false;
};

}  // namespace tw::qt
