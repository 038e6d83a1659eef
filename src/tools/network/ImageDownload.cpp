/*
 * Fetches an image through the attached page's DevTools channel, turns it into PNG and offers it
 * for saving. The steps are a chain of replies: the frame tree gives the main frame's id, the load
 * gives a stream handle, the stream is read chunk by chunk, and the gathered bytes are decoded and
 * written again as PNG. A page has to be attached first, and as it can go away between two
 * replies, it is held by a QPointer and tested again on the way. Failures end the chain with a log
 * line at most, not with a box.
 */
#include "tools/network/ImageDownload.h"

#include "browser/DevToolsChannel.h"
#include "browser/FrameTree.h"
#include "tools/ResultBox.h"
#include "tools/files/SaveFile.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>
#include <QWebEnginePage>

namespace tools {
namespace {

Q_LOGGING_CATEGORY(lcImageDownload, "velmora.diagnostics", QtWarningMsg)

// An image larger than this is not kept in memory.
constexpr qsizetype MaxImageBytes = 256 * 1024 * 1024;

} // namespace

ImageDownload::ImageDownload(Host host, QObject *parent) : QObject(parent), m_host(std::move(host)) {}

void ImageDownload::askDownloadImage()
{
    askText(m_host.window, QStringLiteral("Download Image"), QStringLiteral("URL:"),
            QStringLiteral("https://www.example.com/images/logo.png"), this,
            [this](bool accepted, const QString &answer) {
                if (accepted && !answer.trimmed().isEmpty()) downloadImage(QUrl::fromUserInput(answer.trimmed()));
            });
}

// For "/images/logo.png" the last slash is at 7, so the text from 8 on is "logo.png". Without a
// slash lastIndexOf gives -1 and the text from 0 on, the whole path, is taken. A path that ends in
// a slash gives an empty name.
QString ImageDownload::proposedFileName(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

void ImageDownload::downloadImage(const QUrl &url)
{
    if (!m_page || !url.isValid()) return;
    const QString name = proposedFileName(url);
    // Through the page's own network context: its cookies, its proxy and the real status code.
    browser::readFrameTree(m_host.channel, m_page, this, [this, url, name](const browser::FrameTree &tree) {
        const QString frameId = tree.mainFrameId();
        // The reply comes later, so the page is tested once more: it may have been deleted since
        // the request.
        if (!tree.ok || frameId.isEmpty() || !m_page) {
            qCWarning(lcImageDownload) << "No frame for the image download:" << tree.errorMessage;
            return;
        }
        const QJsonObject params{
            {QStringLiteral("frameId"), frameId},
            {QStringLiteral("url"), QString::fromUtf8(url.toEncoded())},
            {QStringLiteral("options"),
             QJsonObject{{QStringLiteral("disableCache"), false}, {QStringLiteral("includeCredentials"), true}}}};
        m_host.channel->execute(m_page, QStringLiteral("Network.loadNetworkResource"), params, this,
                                [this, url, name](const browser::DevToolsReply &reply) {
                                    // Values that a failed reply lacks come out as an empty
                                    // object, an empty string, false or 0, so the test below turns
                                    // them down without looking at each first.
                                    const QJsonObject resource =
                                        reply.result.value(QStringLiteral("resource")).toObject();
                                    const QString stream = resource.value(QStringLiteral("stream")).toString();
                                    const int status = resource.value(QStringLiteral("httpStatusCode")).toInt();
                                    // Only status 200 counts as a download. An error page, such as
                                    // one sent with 404, can have a body and so a stream too, but
                                    // it is not the image.
                                    if (!reply.ok || !resource.value(QStringLiteral("success")).toBool() ||
                                        status != 200 || stream.isEmpty()) {
                                        qCInfo(lcImageDownload)
                                            << "Image not downloaded:" << url.toDisplayString() << "status" << status
                                            << resource.value(QStringLiteral("netErrorName")).toString()
                                            << reply.errorMessage;
                                        // A stream given along with a failed load is still open in
                                        // the engine; it has to be closed here, as nobody will
                                        // read it.
                                        if (!stream.isEmpty())
                                            m_host.channel->execute(m_page, QStringLiteral("IO.close"),
                                                                    {{QStringLiteral("handle"), stream}}, this,
                                                                    [](const browser::DevToolsReply &) {});
                                        return;
                                    }
                                    readImageStream(stream, {}, name);
                                });
    });
}

// Reads the stream by calling itself from its own reply: each round asks for up to 1 << 20 =
// 1,048,576 bytes, appends what came and hands the data on to the next round. It ends at the end
// of the stream, at a failed read or bad encoding, or when the data grows over MaxImageBytes.
void ImageDownload::readImageStream(const QString &handle, QByteArray data, const QString &name)
{
    if (!m_page) return;
    m_host.channel->execute(
        m_page, QStringLiteral("IO.read"), {{QStringLiteral("handle"), handle}, {QStringLiteral("size"), 1 << 20}},
        this, [this, handle, data, name](const browser::DevToolsReply &reply) mutable {
            const QString chunk = reply.result.value(QStringLiteral("data")).toString();
            bool ok = reply.ok;
            // Binary data comes as base64, text such as an SVG may come as it is. The strict
            // decoding fails on a wrong character instead of skipping it, which would give a
            // damaged image.
            if (ok && reply.result.value(QStringLiteral("base64Encoded")).toBool()) {
                const auto decoded =
                    QByteArray::fromBase64Encoding(chunk.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                ok = bool(decoded);
                if (ok) data += *decoded;
            } else if (ok) {
                data += chunk.toUtf8();
            }
            ok = ok && data.size() <= MaxImageBytes;
            const bool eof = reply.result.value(QStringLiteral("eof")).toBool();
            if (!ok || eof) {
                // The one place where a stream that was read is closed, for success and failure
                // alike; a new way out of the loop has to pass here too.
                m_host.channel->execute(m_page, QStringLiteral("IO.close"), {{QStringLiteral("handle"), handle}}, this,
                                        [](const browser::DevToolsReply &) {});
                if (ok)
                    imageDownloaded(data, name);
                else
                    qCWarning(lcImageDownload) << "The image could not be read:" << reply.errorMessage;
                return;
            }
            readImageStream(handle, std::move(data), name);
        });
}

// The format is found from the bytes themselves, not from the name or the server's type, so a page
// sent in place of an image is dropped here. Whatever the format was, the image is encoded again
// as PNG.
void ImageDownload::imageDownloaded(const QByteArray &bytes, const QString &name)
{
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes) || image.isNull()) {
        qCInfo(lcImageDownload) << "The download is not an image";
        return;
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty()) {
        qCWarning(lcImageDownload) << "The image could not be converted to PNG";
        return;
    }
    saveWithDialog(m_host.window, png, QStringLiteral("PNG files (*.png)"), QStringLiteral("png"), name, this,
                   [](bool saved) {
                       if (!saved) qCWarning(lcImageDownload) << "The image could not be saved";
                   });
}

// Must be called before a download can start; until then downloadImage returns without doing
// anything.
void ImageDownload::attach(QWebEnginePage *page)
{
    m_page = page;
}

} // namespace tools
