/*
 * Presents one encrypted cache file as a plain device, with the whole plaintext in a memory
 * buffer. The first read or seek loads the file, checks its tag against the video and segment it
 * should hold, and then decrypts it; a failure leaves the buffer empty, which callers see as a
 * cache miss. Written data gathers in the buffer until close() encrypts it, tags it and commits it
 * through a save file, so the target is replaced whole or not at all. Files of the first format
 * have no tag: they are decrypted first and kept only if their SHA-1 is the expected one.
 */
#include "video/cryptfileiodevice.h"

#include "util/logging.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QMutex>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <mutex>

namespace velomira::video {

namespace {

// The sizes are those of the algorithms used: AES takes a 16-byte vector and works in 16-byte
// blocks, and SHA-1 gives 20 bytes.
constexpr int kIvBytes = 16;
constexpr int kDigestBytes = 20;
constexpr int kBlockBytes = 16;
// A segment file holds at most one segment (1 MiB) and a few header bytes;
// anything far larger is not one of ours and is not read into memory.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// Pins the QDataStream encoding of what is written and of the header under the tag, so that
// neither depends on the default of the Qt in use.
constexpr int kStreamVersion = 17;

QString sslError()
{
    return QString::fromLatin1(ERR_error_string(ERR_get_error(), nullptr));
}

// Gives OpenSSL a buffer of the full key length whatever the caller passed: a shorter key is
// filled up with zeros, a longer one cut. open() admits only keys of the exact length, but the
// static encrypt(), decrypt() and authenticationTag() do not check it.
std::array<unsigned char, CryptFileIODevice::kKeyBytes> cipherKey(const QByteArray& key)
{
    std::array<unsigned char, CryptFileIODevice::kKeyBytes> out{};
    std::memcpy(out.data(), key.constData(), size_t(qMin<qsizetype>(key.size(), out.size())));
    return out;
}

// HMAC-SHA-256 over the parts in order; empty on failure.
QByteArray hmacSha256(QByteArrayView key, std::initializer_list<QByteArrayView> parts)
{
    EVP_PKEY* macKey = EVP_PKEY_new_raw_private_key(EVP_PKEY_HMAC, nullptr,
                                                    reinterpret_cast<const unsigned char*>(key.data()),
                                                    size_t(key.size()));
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    QByteArray out(CryptFileIODevice::kTagBytes, Qt::Uninitialized);
    size_t length = size_t(out.size());
    // Each step runs only if those before it succeeded, so a failed allocation falls through to
    // the two frees below, which accept null.
    bool ok = macKey && context && EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, macKey) == 1;
    for (QByteArrayView part : parts)
        ok = ok && EVP_DigestSignUpdate(context, part.data(), size_t(part.size())) == 1;
    ok = ok && EVP_DigestSignFinal(context, reinterpret_cast<unsigned char*>(out.data()), &length) == 1
        && length == size_t(out.size());
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(macKey);
    return ok ? out : QByteArray();
}

bool sha1(const char* data, qsizetype size, unsigned char* digest)
{
    unsigned int length = 0;
    return EVP_Digest(data, size_t(size), digest, &length, EVP_sha1(), nullptr) == 1 && length == kDigestBytes;
}

void initialiseOpenSsl()
{
    // Every device runs this when it is made, perhaps on several threads at once; call_once lets
    // one do the work while the others wait.
    static std::once_flag once;
    std::call_once(once, [] {
        qCDebug(lcCrypto) << "initializing OpenSSL";
        OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
        OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
        const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
        RAND_seed(now.constData(), int(now.size()));
    });
}

QMutex& randomSourceMutex()
{
    static QMutex mutex;
    return mutex;
}

// Empty unless a test has set it, and drawRandom() then uses OpenSSL's generator. Access it only
// with randomSourceMutex() held.
CryptFileIODevice::RandomSource& randomSource()
{
    static CryptFileIODevice::RandomSource source;
    return source;
}

bool drawRandom(unsigned char* out, int length)
{
    {
        // The lock is held while the source runs, so that it cannot be replaced during the call. A
        // source must therefore not call setRandomSourceForTesting() itself, which would deadlock.
        // RAND_bytes runs outside the lock.
        QMutexLocker lock(&randomSourceMutex());
        if (randomSource())
            return randomSource()(out, length);
    }
    return RAND_bytes(out, length) == 1;
}

// Frees the context on every early return of encrypt() and decrypt().
struct CipherContext
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

CryptFileIODevice::CryptFileIODevice(const QString& filePath, const QByteArray& key, const SegmentBinding& binding,
                                     QObject* parent)
    : QIODevice(parent), m_file(filePath), m_saveFile(filePath), m_key(key), m_binding(binding)
{
    initialiseOpenSsl();
}

// A writer destroyed while still open commits its data here. The base class could not do it,
// because by the time its destructor runs this class's close() is out of reach.
CryptFileIODevice::~CryptFileIODevice()
{
    if (isOpen())
        close();
}

// The length must match exactly, and a key made only of zero bytes counts as no key.
bool CryptFileIODevice::isUsableKey(const QByteArray& key)
{
    return key.size() == kKeyBytes && key.count('\0') != kKeyBytes;
}

// An empty source brings back OpenSSL's generator. The setting is shared by all devices of the
// process.
void CryptFileIODevice::setRandomSourceForTesting(RandomSource source)
{
    QMutexLocker lock(&randomSourceMutex());
    randomSource() = std::move(source);
}

bool CryptFileIODevice::open(QIODeviceBase::OpenMode mode)
{
    if (!isUsableKey(m_key)) {
        setErrorString(QStringLiteral("no usable encryption key"));
        return false;
    }
    if (m_binding.video.isEmpty() || m_binding.segment < 0) {
        setErrorString(QStringLiteral("no video segment to bind the file to"));
        return false;
    }
    // Only a write-only mode counts as writing. It goes to the save file, whose temporary file
    // takes the target's place at commit; every other mode opens the target itself.
    m_writing = (mode & QIODevice::WriteOnly) && !(mode & QIODevice::ReadOnly);
    const bool opened = m_writing ? m_saveFile.open(QIODevice::WriteOnly) : m_file.open(mode);
    m_buffer.open(mode);
    if (!opened) {
        setErrorString(m_writing ? m_saveFile.errorString() : m_file.errorString());
        return false;
    }
    // The base class keeps no read buffer of its own, since m_buffer already holds everything;
    // each read therefore reaches readData() and sees the buffer's position.
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

void CryptFileIODevice::close()
{
    if (!isOpen())
        return;
    if (m_modified && m_writing) {
        CryptFileData data;
        // A new vector is drawn for each write, so the same content under the same key does not
        // give the same cipher text twice.
        data.iv.resize(kIvBytes);
        if (RAND_status() == 0)
            qCWarning(lcCrypto) << "File warning #131";
        if (!drawRandom(reinterpret_cast<unsigned char*>(data.iv.data()), kIvBytes)) {
            // A predictable vector would weaken every file written with it.
            qCWarning(lcCrypto) << "Cache write failed: no random bytes for the initialisation vector for"
                                << m_saveFile.fileName();
        } else {
            // The order matters: the tag covers the vector and the cipher text, so both must be
            // final before it is computed. An empty result from either step means failure, and
            // nothing is then written to the file.
            data.cipherText = encrypt(m_buffer.buffer(), m_key, data.iv);
            if (!data.cipherText.isEmpty())
                data.tag = authenticationTag(data, m_key, m_binding);
            if (data.tag.isEmpty())
                qCWarning(lcCrypto) << "Cache write failed: encryption produced no data for" << m_saveFile.fileName();
            else
                m_writeSucceeded = writeToFile(data);
        }
    }
    setOpenMode(QIODevice::NotOpen);
    if (m_writing) {
        // Without a complete write the target keeps what it held; the
        // temporary file is removed.
        if (!m_writeSucceeded)
            m_saveFile.cancelWriting();
        const bool committed = m_saveFile.commit();
        // After cancelWriting() the commit fails by design, so only a commit that should have
        // worked is reported as an error here.
        if (m_modified && m_writeSucceeded && !committed) {
            qCWarning(lcCrypto) << "Cache write failed:" << m_saveFile.errorString() << "for" << m_saveFile.fileName();
            m_writeError = m_saveFile.error();
            m_writeSucceeded = false;
        }
    } else {
        m_file.close();
    }
}

bool CryptFileIODevice::seek(qint64 pos)
{
    QIODevice::seek(pos);
    // Must come before the comparison below: until the file is loaded the buffer is empty, and any
    // position past 0 would look out of range. A writer may seek past the end, a reader may not.
    fillBuffer();
    if (pos < 0 || (!m_writing && pos > m_buffer.size()))
        return false;
    return m_buffer.seek(pos);
}

QByteArray CryptFileIODevice::content()
{
    // In a device being written this loads nothing, and the result is what has been written so
    // far.
    fillBuffer();
    return m_buffer.data();
}

qint64 CryptFileIODevice::readData(char* data, qint64 maxSize)
{
    fillBuffer();
    return m_buffer.read(data, maxSize);
}

qint64 CryptFileIODevice::writeData(const char* data, qint64 size)
{
    // Nothing is encrypted or sent to the file yet. The flag tells close() that there is something
    // to store.
    m_modified = true;
    return m_buffer.write(data, size);
}

void CryptFileIODevice::fillBuffer()
{
    if (m_loaded || m_writing)
        return;
    // Set before the attempt, so that a file that fails to load is not read and logged again at
    // each read.
    m_loaded = true;
    const qint64 position = m_buffer.pos();
    const CryptFileData data = readFromFile();
    QByteArray content;
    if (m_firstFormat) {
        // Nothing but the digest of this segment tells where such a file belongs.
        content = decrypt(data, m_key);
        m_readFirstFormat = !content.isEmpty()
            && QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex())
                == m_firstFormatDigest;
        if (!m_readFirstFormat && !content.isEmpty())
            qCDebug(lcCrypto) << "Cache file of the first format does not hold segment" << m_binding.segment
                              << "of this video -- treating as a cache miss";
        if (!m_readFirstFormat)
            content.clear();
    } else if (!data.tag.isEmpty()) {
        // An unreadable file said why already.
        if (verifiesAt(data, m_key, m_binding))
            content = decrypt(data, m_key);
        else
            qCDebug(lcCrypto) << "Cache file is not segment" << m_binding.segment
                              << "of this video, or it is damaged -- treating as a cache miss";
    }
    // The bytes are replaced underneath the open buffer, which does not move its position, so the
    // earlier one is set again, cut to the new size. After a seek to 500 in a file that turns out
    // empty it becomes 0.
    m_buffer.buffer() = content;
    m_buffer.seek(qMin(position, m_buffer.size()));
}

// Returns the stored parts without judging them. On failure the tag stays empty, and that is how
// fillBuffer() recognises a file already refused and logged.
CryptFileIODevice::CryptFileData CryptFileIODevice::readFromFile()
{
    CryptFileData data;
    if (m_file.size() > kMaxFileBytes) {
        qCDebug(lcCrypto) << "Cache file too large to be a segment:" << m_file.size() << "bytes";
        return data;
    }
    m_file.seek(0);
    const QByteArray bytes = m_file.readAll();
    QDataStream stream(bytes);
    stream.setByteOrder(QDataStream::BigEndian);
    qint32 magic = 0;
    stream >> magic;
    if (quint32(magic) == kUnboundMagic) {
        if (m_firstFormatDigest.isEmpty()) {
            qCDebug(lcCrypto) << "Cache file of the first format does not say which segment it holds -- fetching it "
                                 "again";
            return data;
        }
        // Stays set even if the size check below refuses the file. The empty vector returned then
        // makes decrypt() fail, so the outcome is still a cache miss.
        m_firstFormat = true;
        stream >> data.iv >> data.cipherText;
    } else if (quint32(magic) != kMagic) {
        qCDebug(lcCrypto) << "Wrong cache file magic. Cannot use cache file";
        return data;
    } else {
        quint32 version = 0;
        stream >> version;
        if (version != kFormatVersion) {
            qCDebug(lcCrypto) << "Cache file format" << version << "is not known here. Cannot use cache file";
            return data;
        }
        // Each part carries its own length. The order must be the one writeToFile() uses.
        stream >> data.iv >> data.cipherText >> data.tag;
    }
    // The file must hold exactly what its lengths declare: a short or
    // over-long file was not written whole by us.
    if (stream.status() != QDataStream::Ok || !stream.atEnd()) {
        qCDebug(lcCrypto) << "Cache file size does not match its contents:" << bytes.size() << "bytes";
        return {};
    }
    return data;
}

// The tag is an HMAC over the stored vector and cipher text, the format and
// the file's place, under a key of its own derived from the video's key, and
// it is checked before anything is decrypted. A header inside the encryption
// would not do: CBC lets anyone who edits the stored vector rewrite the first
// plaintext block at will, and the content's SHA-1 is keyless, so nothing but
// a keyed check stops a file from being moved or altered unnoticed.
QByteArray CryptFileIODevice::authenticationTag(const CryptFileData& data, const QByteArray& key,
                                                const SegmentBinding& binding)
{
    const auto cipherKeyBytes = cipherKey(key);
    // A fixed label is hashed under the video's key, so the cipher and the tag do not share a key.
    // Changing the label would make every stored file fail its check.
    const QByteArray tagKey =
        hmacSha256(QByteArrayView(cipherKeyBytes.data(), qsizetype(cipherKeyBytes.size())),
                   {QByteArrayView("velomira segment file tag")});
    if (tagKey.isEmpty())
        return {};
    QByteArray header;
    QDataStream stream(&header, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    // The video's name is stored with its length, and the cipher text's length closes the header,
    // so bytes cannot shift from one field to the next and give the same tag. A file of segment 3
    // copied to the place of segment 4 fails, because the number hashed here differs. A change to
    // these fields calls for a new format version, since tags already stored would no longer
    // match.
    stream << kMagic << kFormatVersion << binding.video.toUtf8() << qint32(binding.segment) << data.iv
           << quint32(data.cipherText.size());
    return hmacSha256(tagKey, {header, data.cipherText});
}

bool CryptFileIODevice::verifiesAt(const CryptFileData& data, const QByteArray& key, const SegmentBinding& binding)
{
    const QByteArray expected = authenticationTag(data, key, binding);
    // An empty expected tag means the HMAC failed; without that test an empty stored tag would
    // equal it. CRYPTO_memcmp needs equal lengths, checked just before, and takes the same time
    // wherever the first difference lies.
    return !expected.isEmpty() && data.tag.size() == expected.size()
        && CRYPTO_memcmp(data.tag.constData(), expected.constData(), size_t(expected.size())) == 0;
}

QByteArray CryptFileIODevice::encrypt(const QByteArray& plain, const QByteArray& key, const QByteArray& iv)
{
    // OpenSSL reads 16 bytes from the pointer without knowing the array's size, so a shorter
    // vector would be read past its end.
    if (iv.size() != kIvBytes)
        return {};
    unsigned char digest[kDigestBytes];
    const auto cipherKeyBytes = cipherKey(key);
    CipherContext cipher;
    if (!cipher.ctx)
        qCCritical(lcCrypto, "Unable to create SSL context: %s", qPrintable(sslError()));
    if (!sha1(plain.constData(), plain.size(), digest)) {
        qCWarning(lcCrypto, "Unable to encrypt data: %s", qPrintable(sslError()));
        return {};
    }
    if (EVP_EncryptInit_ex(cipher.ctx, EVP_aes_256_cbc(), nullptr, cipherKeyBytes.data(),
                           reinterpret_cast<const unsigned char*>(iv.constData()))
        != 1) {
        qCWarning(lcCrypto, "Unable to initialize encryption context: %s", qPrintable(sslError()));
        return {};
    }
    // The digest is encrypted after the content in a second update, so the
    // content is never copied to append it.
    QByteArray out(plain.size() + kDigestBytes + kBlockBytes, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int first = 0;
    int second = 0;
    int last = 0;
    if (EVP_EncryptUpdate(cipher.ctx, o, &first, reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size()))
            != 1
        || EVP_EncryptUpdate(cipher.ctx, o + first, &second, digest, kDigestBytes) != 1) {
        qCWarning(lcCrypto, "Unable to encrypt data: %s", qPrintable(sslError()));
        return {};
    }
    if (EVP_EncryptFinal_ex(cipher.ctx, o + first + second, &last) != 1) {
        qCWarning(lcCrypto, "Unable to finalize encryption: %s", qPrintable(sslError()));
        return {};
    }
    out.truncate(first + second + last);
    return out;
}

// Returns the content without its trailing digest, or nothing on any failure. It does not look at
// the tag: fillBuffer() checks that before the call, or the content's digest after it for the
// first format.
QByteArray CryptFileIODevice::decrypt(const CryptFileData& data, const QByteArray& key)
{
    // Also catches the empty result of a file that could not be read.
    if (data.iv.size() != kIvBytes) {
        qCDebug(lcCrypto) << "IV has wrong size" << data.iv.toHex() << data.iv.size();
        return {};
    }
    const auto cipherKeyBytes = cipherKey(key);
    CipherContext cipher;
    if (!cipher.ctx)
        qCCritical(lcCrypto, "Unable to create SSL context: %s", qPrintable(sslError()));
    // Room for one block beyond the input: the decryption may hold back and
    // then release a whole block.
    QByteArray out(data.cipherText.size() + kBlockBytes, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int first = 0;
    int last = 0;
    bool ok = false;
    if (EVP_DecryptInit_ex(cipher.ctx, EVP_aes_256_cbc(), nullptr, cipherKeyBytes.data(),
                           reinterpret_cast<const unsigned char*>(data.iv.constData()))
        != 1) {
        qCWarning(lcCrypto, "Unable to initialize decryption context: %s", qPrintable(sslError()));
    } else if (EVP_DecryptUpdate(cipher.ctx, o, &first,
                                 reinterpret_cast<const unsigned char*>(data.cipherText.constData()),
                                 int(data.cipherText.size()))
               != 1) {
        qCWarning(lcCrypto, "Unable to decrypt data: %s", qPrintable(sslError()));
    } else if (EVP_DecryptFinal_ex(cipher.ctx, o + first, &last) != 1) {
        qCWarning(lcCrypto, "Unable to finalize decryption: %s", qPrintable(sslError()));
    } else {
        ok = true;
    }
    if (!ok) {
        qCDebug(lcCrypto) << "Segment could not be decrypted (bad key, or a truncated or corrupt cache file) -- "
                             "treating as a cache miss";
        return {};
    }
    const int total = first + last;
    // Empty content is refused as well, since an empty result already stands for failure.
    if (total <= kDigestBytes)
        return {};
    // The last 20 bytes are the digest encrypt() added. Of 128 cipher bytes the update above
    // releases 112 and the final step 8, which makes 120, so the content is 100 bytes.
    const int contentSize = total - kDigestBytes;
    unsigned char digest[kDigestBytes];
    // A wrong key can by chance leave valid padding and pass the final step above; the digest then
    // catches it.
    if (!sha1(out.constData(), contentSize, digest)
        || std::memcmp(digest, out.constData() + contentSize, kDigestBytes) != 0) {
        qCDebug(lcCrypto) << "Segment not decrypted correctly, hash was"
                          << QByteArray(reinterpret_cast<const char*>(digest), kDigestBytes).toHex() << "but should be"
                          << out.mid(contentSize, kDigestBytes).toHex();
        return {};
    }
    out.truncate(contentSize);
    return out;
}

bool CryptFileIODevice::writeToFile(const CryptFileData& data)
{
    QDataStream stream(&m_saveFile);
    stream.setVersion(kStreamVersion);
    // With 100 bytes of content the file has 4 + 4 bytes of magic and version, then 4 + 16 for the
    // vector, 4 + 128 for the cipher text and 4 + 32 for the tag: 196 in all. readFromFile()
    // refuses a file with a byte more or less.
    stream << qint32(kMagic) << kFormatVersion << data.iv << data.cipherText << data.tag;
    if (stream.status() != QDataStream::Ok) {
        qCWarning(lcCrypto) << "Cache write failed: stream status" << int(stream.status()) << "for"
                            << m_saveFile.fileName();
        m_writeError = m_saveFile.error();
        return false;
    }
    // The save file buffers its writes, so a full disk may show only here. The target is still
    // untouched at this point; close() replaces it by the commit.
    if (!m_saveFile.flush()) {
        qCWarning(lcCrypto) << "Cache write failed to flush:" << m_saveFile.errorString() << "for"
                            << m_saveFile.fileName();
        m_writeError = m_saveFile.error();
        return false;
    }
    return true;
}

} // namespace velomira::video
