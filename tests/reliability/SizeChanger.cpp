// A child process for the concurrent-settings test: one viewer, started as the program starts,
// that changes its frame size and opens a file in each of a number of rounds, as fast as it can,
// once the test says "go" on its input. Instance i in round r uses the size s x s with
// s = SizeOf(i, r), adds RecentNameOf(i, r) to its recent-file list and stores r as a value of
// its own. Given "keep-time", it sets the file's times back after each of its saves to what they
// were before it, as a save within the clock's granularity leaves them: the viewer that saved
// before then finds the file's size and time as it left them whenever the sizes agree.
#include "tests/reliability/SizeChanger.h"

#include "app/OstrandApp.h"
#include "document/OstrandDoc.h"
#include "platform/AfxMessageBox.h"
#include "platform/CRecentFileList.h"
#include "platform/CSingleDocTemplate.h"

#include <QApplication>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

template <typename Save> void KeepingTime(bool keepTime, const std::string& file, Save save) {
    struct stat before {};
    const bool known = keepTime && ::stat(file.c_str(), &before) == 0;
    save();
    if (!known) return;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

} // namespace

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    if (argc < 2) return 2;
    const int instance = std::atoi(argv[1]);
    const bool keepTime = argc > 2 && std::string(argv[2]) == "keep-time";
    SetMessageBoxHandler([](const std::string& text, unsigned) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::exit(3);
        return 0;
    });
    COstrandApp app;
    const char* words[] = {"ostrand"};
    app.SetCommandLine(1, words);
    if (!app.InitInstance()) return 4;
    auto* doc = dynamic_cast<COstrandDoc*>(app.GetDocTemplate()->GetDocument());
    if (!doc) return 5;

    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    if (!std::getline(std::cin, go) || go != "go") return 6;

    const std::string file =
        QFile::encodeName(QString::fromStdString(app.GetProfileFileName())).toStdString();
    for (int round = 0; round < kChangerRounds; ++round) {
        doc->m_seq.m_nReqWidth = doc->m_seq.m_nReqHeight = SizeOf(instance, round);
        KeepingTime(keepTime, file, [&] { doc->ApplyFrameSize(); });
        KeepingTime(keepTime, file,
                    [&] { app.AddToRecentFileList(RecentNameOf(instance, round)); });
        KeepingTime(keepTime, file,
                    [&] { app.WriteProfileInt(OwnSectionOf(instance), "round", round); });
    }
    app.ExitInstance();
    return 0;
}
