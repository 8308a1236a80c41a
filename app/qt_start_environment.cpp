#include "qt_start_environment.h"

namespace {

std::optional<QByteArray> ValueOf(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

void Put(const char* name, const std::optional<QByteArray>& value) {
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

}  // namespace

QtStartEnvironment::QtStartEnvironment() {
    replace("QT_ENABLE_HIGHDPI_SCALING", "0");
    // These scale the window even with the scaling above switched off.
    for (const char* factor : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"})
        replace(factor, std::nullopt);
    // A Wayland session does not let a program place its own window; where it also offers
    // X11, run through it so that centring and dragging work.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        replace("QT_QPA_PLATFORM", "xcb");
}

void QtStartEnvironment::restore() const {
    for (const Setting& setting : saved_)
        Put(setting.name, setting.value);
}

void QtStartEnvironment::replace(const char* name, const std::optional<QByteArray>& value) {
    saved_.push_back({name, ValueOf(name)});
    Put(name, value);
}
