#include "platform/OpenFileDialog.h"

#include "platform/AfxMessageBox.h"
#include "platform/TextOfBytes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <vector>

namespace {

std::string BytesOf(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The names of the files in `folder` that Qt leaves out: those that are not UTF-8. Only files:
// Qt's dialog cannot enter a folder it cannot name.
std::vector<std::string> NamesNotInUtf8(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (SurvivesText(name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The wildcard patterns of a filter such as "Raw video files (*.yuv *.y4m)", compared with names
// without regard to case, as Qt's own list does.
bool PassesFilter(const QString& filter, const std::string& name) {
    QString patterns = filter;
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    if (open >= 0 && close > open) patterns = filter.mid(open + 1, close - open - 1);
    const QStringList list = patterns.split(u' ', Qt::SkipEmptyParts);
    if (list.isEmpty()) return true;
    return std::any_of(list.begin(), list.end(), [&](const QString& pattern) {
        return ::fnmatch(pattern.toUtf8().constData(), name.c_str(), FNM_CASEFOLD) == 0;
    });
}

} // namespace

OpenFileDialog::OpenFileDialog(QWidget* parent, const QString& caption, const std::string& folder,
                               const QString& filter)
    : QFileDialog(parent, caption, QFile::decodeName(folder.c_str())) {
    // Only Qt's own dialog: a desktop's dialog, too, hands its choice back as text.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters(filter.split(QStringLiteral(";;")));

    m_unshownLabel = new QLabel(tr("Files whose names are not UTF-8:"), this);
    m_unshown = new QListWidget(this);
    m_unshown->setObjectName(QStringLiteral("namesNotInUtf8"));
    m_unshownLabel->setBuddy(m_unshown);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(m_unshownLabel, grid->rowCount(), 0, 1, -1);
        grid->addWidget(m_unshown, grid->rowCount(), 0, 1, -1);
    }
    // The folder and the filter on display, however they were changed: Qt's own signals for them
    // come only from the user's choices.
    if (auto* model = findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::rootPathChanged, this, &OpenFileDialog::ListUnshownNames);
    if (auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        connect(types, &QComboBox::currentIndexChanged, this, &OpenFileDialog::ListUnshownNames);
    connect(this, &QFileDialog::directoryEntered, this, &OpenFileDialog::ListUnshownNames);
    connect(this, &QFileDialog::filterSelected, this, &OpenFileDialog::ListUnshownNames);
    connect(m_unshown, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        Choose(Joined(m_folder, item->data(Qt::UserRole).toByteArray().toStdString()));
    });
    // The selected name stands in the name field, so Open takes it as for any other file. Qt
    // keeps Open disabled for a name that it finds no file for: such a name of this folder's
    // enables it again (after Qt's own update, connected first).
    auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    connect(m_unshown, &QListWidget::currentItemChanged, this, [field](QListWidgetItem* item) {
        if (item && field) field->setText(item->text());
    });
    if (field) connect(field, &QLineEdit::textChanged, this, &OpenFileDialog::EnableOpenForUnshown);
    ListUnshownNames();
}

void OpenFileDialog::ListUnshownNames() {
    m_folder = BytesOf(directory().absolutePath());
    m_unshown->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const std::string& name : NamesNotInUtf8(m_folder)) {
        if (!PassesFilter(selectedNameFilter(), name)) continue;
        auto* item = new QListWidgetItem(icon, ShownText(name), m_unshown);
        item->setData(Qt::UserRole, QByteArray::fromStdString(name));
    }
    const bool any = m_unshown->count() > 0;
    m_unshownLabel->setVisible(any);
    m_unshown->setVisible(any);
}

void OpenFileDialog::EnableOpenForUnshown() {
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    const QStringList files = selectedFiles();
    if (open && !files.isEmpty() && !UnshownFileNamed(files.first()).matches.empty())
        open->setEnabled(true);
}

void OpenFileDialog::Choose(const std::string& path) {
    m_chosen = path;
    QDialog::accept();
}

OpenFileDialog::Lookup OpenFileDialog::UnshownFileNamed(const QString& path) const {
    const QFileInfo info(path);
    const QString shown = info.fileName();
    if (info.exists() || !shown.contains(QChar::ReplacementCharacter)) return {};
    Lookup lookup;
    lookup.folder = BytesOf(info.absolutePath());
    lookup.shown = shown;
    // The entry selected in the list is the one meant, even beside others shown alike.
    const QListWidgetItem* current = m_unshown->currentItem();
    if (current && lookup.folder == m_folder && current->text() == shown) {
        lookup.matches.push_back(current->data(Qt::UserRole).toByteArray().toStdString());
        return lookup;
    }
    for (const std::string& name : NamesNotInUtf8(lookup.folder))
        if (ShownText(name) == shown) lookup.matches.push_back(name);
    return lookup;
}

void OpenFileDialog::accept() {
    const QStringList files = selectedFiles();
    const Lookup lookup = files.isEmpty() ? Lookup() : UnshownFileNamed(files.first());
    if (lookup.matches.size() == 1) {
        Choose(Joined(lookup.folder, lookup.matches.front()));
        return;
    }
    if (lookup.matches.size() > 1) {
        AfxMessageBox("Several files in " + lookup.folder + " are shown as \"" +
                          lookup.shown.toStdString() +
                          "\". Select the one to open in the list of names that are not UTF-8.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_chosen.clear();
    QFileDialog::accept(); // Qt's own checks: a missing file is reported there
    if (result() == QDialog::Accepted && m_chosen.empty())
        m_chosen = BytesOf(selectedFiles().value(0));
}
