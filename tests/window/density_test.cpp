/*
 * Checks that the window's size and text measurements, as printed by a separate probe program,
 * stay the same whatever Qt display-density variable is set. ProbeUnder removes every listed
 * density variable, chooses the offscreen platform, optionally adds one variable back, and returns
 * the probe's output. The run with no variable set serves as the reference for each single-setting
 * run.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Each run removes all of these, so a setting inherited from the test's own environment cannot
// shift the reference.
const char* const kDensitySettings[] = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                                        "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"};

// What the window probe prints when it starts on the offscreen platform at 96 dpi, with the
// one density setting `name`=`value` when a name is given.
QString ProbeUnder(const QString& name = {}, const QString& value = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* setting : kDensitySettings)
        environment.remove(setting);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (!name.isEmpty())
        environment.insert(name, value);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(VORN_WINDOW_PROBE), {});
    // A timeout, a crash or a nonzero exit returns the probe's error output with a prefix. That
    // text cannot match the reference, so the failure message shows what went wrong.
    if (!probe.waitForFinished(60'000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("the probe failed: ") + QString::fromUtf8(probe.readAllStandardError());
    return QString::fromUtf8(probe.readAllStandardOutput());
}

}  // namespace

TEST(Density, WindowAndTextsKeepTheirPixelsWhateverTheDesktopAsks) {
    const QString atDefault = ProbeUnder();
    // The reference must describe the expected 930x550 window; otherwise equality with it would
    // prove nothing.
    ASSERT_TRUE(atDefault.startsWith("window 930x550\n")) << atDefault.toStdString();

    const std::pair<const char*, const char*> settings[] = {
        {"QT_SCALE_FACTOR", "2"},          {"QT_SCREEN_SCALE_FACTORS", "2"}, {"QT_AUTO_SCREEN_SCALE_FACTOR", "1"},
        {"QT_ENABLE_HIGHDPI_SCALING", "1"}, {"QT_FONT_DPI", "192"},
    };
    for (const auto& [name, value] : settings)
        EXPECT_EQ(ProbeUnder(name, value).toStdString(), atDefault.toStdString()) << name << "=" << value;
}
