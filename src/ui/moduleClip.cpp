/*
 * Collects the local files that the clipboard holds as a URL list, converting each one to a file
 * path; other URLs are skipped.
 */
#include "ui/moduleClip.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace moduleClip {

QStringList getClipFiles()
{
    QStringList files;
    const QClipboard* clip = QGuiApplication::clipboard();
    // No clipboard or no data leaves the list empty.
    const QMimeData* data = clip ? clip->mimeData() : nullptr;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

}  // namespace moduleClip
