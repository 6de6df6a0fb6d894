#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

#include <functional>

namespace velomira::video {

// One encrypted segment file on disk (AES-256-CBC over the content followed by
// its SHA-1), seen as plain bytes. A reader gets the whole content decrypted
// into memory at the first read or seek; a writer fills memory and the file is
// encrypted and written in one piece, under a temporary name that is renamed
// over the target, when the device closes. Every file carries a tag that binds
// it to the video and segment it was written for, so a file copied or moved to
// another segment's place is refused like a damaged one. Files that cannot be
// read, decrypted or verified read as empty; callers treat that as a missing
// segment. The key is held in memory only and never logged.
class CryptFileIODevice : public QIODevice
{
    Q_OBJECT
public:
    struct CryptFileData
    {
        QByteArray iv;
        QByteArray cipherText;
        QByteArray tag;
    };

    // The place a file belongs to: a name of the video that does not change
    // while its files are kept, and the segment's number.
    struct SegmentBinding
    {
        QString video;
        int segment = -1;
    };

    // Files of the first format carry no binding; they read as missing, so
    // that the segment is fetched and written again, unless the reader knows
    // the segment's digest (acceptFirstFormatWithDigest).
    static constexpr quint32 kUnboundMagic = 0xC4C1FA51;
    static constexpr quint32 kMagic = 0xC4C1FA52;
    static constexpr quint32 kFormatVersion = 2;
    static constexpr int kKeyBytes = 32;
    static constexpr int kTagBytes = 32;

    CryptFileIODevice(const QString& filePath, const QByteArray& key, const SegmentBinding& binding,
                      QObject* parent = nullptr);
    ~CryptFileIODevice() override;

    // Only a key of exactly 32 bytes that is not all zero is used: a short or
    // missing key would silently become a weak, guessable one.
    static bool isUsableKey(const QByteArray& key);

    bool isSequential() const override { return false; }
    bool open(QIODeviceBase::OpenMode mode) override;
    void close() override;
    bool seek(qint64 pos) override;

    // Reads a file of the first format too, when its content has this SHA-1
    // (hex), the digest a hash document gives for this very segment; a file
    // holding another segment's content or a damaged one still reads as
    // missing. Without a digest (empty) such files stay refused. Call before
    // the first read.
    void acceptFirstFormatWithDigest(const QString& sha1Hex) { m_firstFormatDigest = sha1Hex; }
    // Whether the content read came from a file of the first format.
    bool readFirstFormat() const { return m_readFirstFormat; }

    bool writeSucceeded() const { return m_writeSucceeded; }
    // Why the last write failed, as the file reported it (ResourceError for a
    // full disk); NoError when it succeeded or failed before reaching the disk.
    QFileDevice::FileError writeError() const { return m_writeError; }

    // The whole decrypted content of a device opened for reading; empty when
    // the file did not verify.
    QByteArray content();

    // The cipher text of a content and its SHA-1 under a key and a 16-byte
    // vector; empty on failure. What close() writes.
    static QByteArray encrypt(const QByteArray& plain, const QByteArray& key, const QByteArray& iv);
    // The content of a file's record, empty when it does not decrypt or its
    // digest does not match. What the first read loads.
    static QByteArray decrypt(const CryptFileData& data, const QByteArray& key);
    // The tag of a file's record at its place; what a reader checks before
    // decrypting.
    static QByteArray authenticationTag(const CryptFileData& data, const QByteArray& key,
                                        const SegmentBinding& binding);

    // The source of the initialisation vectors; returns false when it could
    // not deliver. Tests replace it to see a failing source fail the write.
    using RandomSource = std::function<bool(unsigned char* out, int length)>;
    static void setRandomSourceForTesting(RandomSource source);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void fillBuffer();
    CryptFileData readFromFile();
    static bool verifiesAt(const CryptFileData& data, const QByteArray& key, const SegmentBinding& binding);
    bool writeToFile(const CryptFileData& data);

    QFile m_file;
    QSaveFile m_saveFile;
    QByteArray m_key;
    SegmentBinding m_binding;
    QString m_firstFormatDigest;
    bool m_firstFormat = false;
    bool m_readFirstFormat = false;
    QBuffer m_buffer;
    bool m_modified = false;
    bool m_loaded = false;
    bool m_writeSucceeded = false;
    bool m_writing = false;
    QFileDevice::FileError m_writeError = QFileDevice::NoError;
};

} // namespace velomira::video
