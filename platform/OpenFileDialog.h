// Qt's own file-open dialog, made to open every file a folder holds. Names on Linux are bytes; Qt
// leaves out of its listings every name that is not UTF-8 (a Latin-1 "café.yuv"), and a name it
// holds as text would lose such bytes anyway. This dialog lists those files below Qt's list,
// shown with U+FFFD for each byte that is not UTF-8, and gives the chosen file as its exact bytes:
// one of them double-clicked, or selected, or its shown name typed, then Open.
#pragma once

#include <QFileDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;

class OpenFileDialog : public QFileDialog {
    Q_OBJECT

public:
    // `filter` as QFileDialog's static functions take it: choices separated by ";;".
    OpenFileDialog(QWidget* parent, const QString& caption, const std::string& folder,
                   const QString& filter);

    // After Accepted: the file chosen, as the bytes of its name.
    const std::string& ChosenPath() const { return m_chosen; }

    void accept() override;

private:
    void ListUnshownNames();
    void Choose(const std::string& path);
    void EnableOpenForUnshown();
    // The files of the folder that a path whose name Qt could not hold may stand for: none for an
    // ordinary path; more than one when several names are shown alike.
    struct Lookup {
        std::string folder;
        QString shown;
        std::vector<std::string> matches;
    };
    Lookup UnshownFileNamed(const QString& path) const;

    QLabel* m_unshownLabel = nullptr;
    QListWidget* m_unshown = nullptr;
    std::string m_folder; // the bytes of the folder on display
    std::string m_chosen;
};
