#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

// The settings that Qt reads from the environment while it builds the application object, made
// so that the window keeps its stored pixels on every screen and, on a Wayland session that
// offers X11 too, runs through X11. restore() gives back the person's own settings, which the
// programs Vorn starts (the browser of the maker's link) inherit.
class QtStartEnvironment {
public:
    QtStartEnvironment();

    void restore() const;

private:
    struct Setting {
        const char* name;
        std::optional<QByteArray> value;  // none: not in the environment
    };

    void replace(const char* name, const std::optional<QByteArray>& value);

    std::vector<Setting> saved_;
};
