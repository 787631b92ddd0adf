/*
 * Copies the display bitmap into an image of its own and sends it to a PNG file or the clipboard.
 * Both commands start from DisplayedPicture, whose result no longer depends on the sequence's
 * memory, so encoding and writing happen after the frame lock is released. Failures travel as
 * text, an empty string meaning success, and only the save command shows them.
 */
#include "window/SavePicture.h"

#include "document/OstrandDoc.h"
#include "platform/AfxMessageBox.h"
#include "window/CommandTable.h"
#include "window/MainFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

namespace {

SavePictureDialogHandler g_dialogHandler;

// Returns nullopt on cancel. The path is in the file system's encoding, which WritePng undoes with
// decodeName. A handler's answer is returned as it is, without the suffix step.
std::optional<std::string> AskForPath(QWidget* parent) {
    if (g_dialogHandler) return g_dialogHandler();
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save Picture As"),
                                                QString(), QStringLiteral("PNG Images (*.png)"));
    if (path.isEmpty()) return std::nullopt;
    // "shot" becomes "shot.png", but "shot.jpg" keeps its name and still receives PNG data.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    return QFile::encodeName(path).toStdString();
}

} // namespace

void SetSavePictureDialogHandlerForTesting(SavePictureDialogHandler handler) {
    g_dialogHandler = std::move(handler);
}

QImage DisplayedPicture(CVidSeq& seq) {
    std::unique_lock frameLock(seq.m_frameLock, std::defer_lock);
    if (seq.m_bPlaying) frameLock.lock();
    const BITMAPINFOHEADER& h = seq.m_bih;
    if (!seq.m_pDisplayBits || h.biWidth <= 0 || h.biHeight <= 0 || h.biBitCount != 24) return {};
    const int64_t pitch = DibRowPitch(h.biWidth);
    // Rows that add up to more than the header's own image size give a null image instead of being
    // read.
    if (pitch * h.biHeight > int64_t(h.biSizeImage)) return {};
    // The bitmap holds blue, green, red from the bottom row up; the copy is made before the lock
    // is let go.
    const QImage bottomUp(seq.m_pDisplayBits.get(), h.biWidth, h.biHeight, pitch,
                          QImage::Format_BGR888);
    // bottomUp only wraps the sequence's buffer, so it must not be returned itself; mirroring
    // allocates new pixels.
    return bottomUp.mirrored(false, true).convertToFormat(QImage::Format_RGB888);
}

std::string WritePng(const QImage& image, const std::string& path) {
    if (image.isNull()) return "There is no picture to save.";
    // QSaveFile leaves an existing file at this path untouched until commit succeeds.
    QSaveFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::WriteOnly)) return file.errorString().toStdString();
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        // Without a device error it was the encoding that failed, and the file has no text for
        // that.
        return file.error() != QFileDevice::NoError ? file.errorString().toStdString()
                                                    : std::string("The PNG could not be made.");
    }
    if (!file.commit()) return file.errorString().toStdString();
    return {};
}

void OnFileSavePicture(const CommandTargets& targets, UINT) {
    if (!targets.doc) return;
    const std::optional<std::string> path = AskForPath(targets.frame);
    if (!path) return;
    const std::string why = WritePng(DisplayedPicture(targets.doc->m_seq), *path);
    if (!why.empty()) AfxMessageBox("Can't save the picture as " + *path + ": " + why);
}

void OnEditCopyPicture(const CommandTargets& targets, UINT) {
    if (!targets.doc) return;
    const QImage picture = DisplayedPicture(targets.doc->m_seq);
    if (picture.isNull()) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(picture);
}
