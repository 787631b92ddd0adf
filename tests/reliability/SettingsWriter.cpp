// A child process for the settings test: writes the two complete sets of WrittenEntries in
// turn, one value per write as the viewer does, until it is killed. With "--once" it writes the
// first set and ends. It says "ready" on its output once the first set is complete.
#include "tests/reliability/SettingsWriter.h"

#include "platform/AfxMessageBox.h"
#include "platform/CWinApp.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication qtApp(argc, argv);
    const bool once = argc > 1 && std::strcmp(argv[1], "--once") == 0;
    SetMessageBoxHandler([](const std::string& text, unsigned) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::exit(2);
        return 0;
    });
    CWinApp app("ostrand");
    app.SetRegistryKey("ostrand application");
    const auto entries = WrittenEntries();
    for (unsigned round = 0;; ++round) {
        const int set = static_cast<int>(round % 2);
        for (size_t i = 0; i < entries.size(); ++i)
            app.WriteProfileString(entries[i].section, entries[i].name, WrittenValue(set, i));
        if (round == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
            if (once) return 0;
        }
    }
}
