// gbrslpwarning on a real X server: it starts, shows its warning for the
// workstation's state, and its Close button ends it with status 0. The
// screenshots it leaves in the build tree are there to be looked at.
#include "simnetFixture.h"
#include "tvcTestSupport.h"

#include <QImage>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

std::string run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(15000);
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
}

TEST(GbrslpwarningOnX11, showsTheWarningForEachStateAndCloseEndsItWithZero) {
    tvctest::SimNet net;
    for (const char* slp : {"yes", "no"}) {
        ASSERT_EQ(net.runTool({"set", "slp", slp}).status, 0);
        QProcess program;
        program.start(QStringLiteral(GBRSLPWARNING), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        const QString pid = QString::number(program.processId());

        const std::string window =
            run("xdotool", {"search", "--sync", "--onlyvisible", "--pid", pid, "--name", "^Warning$"});
        ASSERT_FALSE(window.empty());
        // Wait until it has painted: a loaded machine may take a while.
        const QString shot = QStringLiteral(SCREENSHOT_DIR "/gbrslpwarning-slp-%1.png").arg(QLatin1String(slp));
        QImage image;
        QSet<QRgb> colours;
        for (int attempt = 0; attempt < 50 && colours.size() <= 8; ++attempt) {
            if (attempt > 0)
                run("sleep", {"0.1"});
            run("import", {"-window", QString::fromStdString(window), shot});
            image = QImage(shot);
            ASSERT_FALSE(image.isNull());
            colours.clear();
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    colours.insert(image.pixel(x, y));
        }
        EXPECT_GE(image.width(), 400);
        EXPECT_GT(colours.size(), 8) << "the window looks empty";

        // The Close button sits centred in the bottom row.
        const std::string geometry = run("xdotool", {"getwindowgeometry", "--shell", QString::fromStdString(window)});
        int x = 0, y = 0, width = 0, height = 0;
        for (const QString& line : QString::fromStdString(geometry).split('\n')) {
            const QStringList pair = line.split('=');
            if (pair.size() != 2)
                continue;
            if (pair[0] == "X")
                x = pair[1].toInt();
            if (pair[0] == "Y")
                y = pair[1].toInt();
            if (pair[0] == "WIDTH")
                width = pair[1].toInt();
            if (pair[0] == "HEIGHT")
                height = pair[1].toInt();
        }
        run("xdotool", {"mousemove", QString::number(x + width / 2), QString::number(y + height - 26), "click", "1"});

        ASSERT_TRUE(program.waitForFinished(10000)) << "Close did not end the program";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

} // namespace
