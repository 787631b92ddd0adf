// A child process for the concurrent-settings test: one viewer, started as the program starts,
// that changes its frame size and opens a file in each of a number of rounds, as fast as it can,
// once the test says "go" on its input. Instance i in round r uses the size s x s with
// s = SizeOf(i, r) and adds RecentNameOf(i, r) to its recent-file list.
#include "tests/reliability/SizeChanger.h"

#include "app/OstrandApp.h"
#include "document/OstrandDoc.h"
#include "platform/AfxMessageBox.h"
#include "platform/CRecentFileList.h"
#include "platform/CSingleDocTemplate.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    if (argc < 2) return 2;
    const int instance = std::atoi(argv[1]);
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

    for (int round = 0; round < kChangerRounds; ++round) {
        doc->m_seq.m_nReqWidth = doc->m_seq.m_nReqHeight = SizeOf(instance, round);
        doc->ApplyFrameSize();
        app.AddToRecentFileList(RecentNameOf(instance, round));
        app.GetRecentFileList()->WriteList(app);
    }
    app.ExitInstance();
    return 0;
}
