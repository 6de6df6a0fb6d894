/*
 * Builds a secret key, either folded from three configured pieces or given whole, and uses it to
 * seal and open byte arrays with libsodium's secretbox. Both SealedStorage constructors set the
 * ready flag only as their last step, and seal and open test it first, so a storage without a
 * usable key answers empty instead of working with a zero key. Key pieces live in implicitly
 * shared QByteArrays, which is why wiping looks at ownership before it overwrites anything.
 */
#include "importer/sealedstorage.h"

#include "util/errorreport.h"
#include "util/logging.h"

#include <QSettings>

#include <cstring>

#include <sodium.h>

// The header spells these sizes out without including sodium.h; the build stops here if they ever
// differ from the library's.
static_assert(velomira::importer::detail::kKeyBytes == crypto_secretbox_KEYBYTES);
static_assert(velomira::importer::SealedStorage::kNonceBytes == crypto_secretbox_NONCEBYTES);
static_assert(velomira::importer::SealedStorage::kTagBytes == crypto_secretbox_MACBYTES);

namespace velomira::importer {

namespace detail {

namespace {

// Combines by XOR, so the order of the pieces does not matter: 0x0F folded with 0x35 gives 0x3A
// either way. Folding the same piece twice takes it out again, so each must be mixed in once.
void foldPiece(SecretKey& key, const QByteArray& piece)
{
    // The loop reads exactly kKeyBytes bytes, so a shorter piece would be read past its end.
    if (piece.size() != kKeyBytes)
        return;
    for (int i = 0; i < kKeyBytes; ++i)
        key[i] ^= static_cast<unsigned char>(piece[i]);
}

} // namespace

void mix_key_part_a(SecretKey& key, const QByteArray& piece) { foldPiece(key, piece); }
void mix_key_part_b(SecretKey& key, const QByteArray& piece) { foldPiece(key, piece); }
void mix_key_part_c(SecretKey& key, const QByteArray& piece) { foldPiece(key, piece); }

void wipe(QByteArray& bytes)
{
    // Only a buffer we own alone may be overwritten; a shared one belongs to
    // someone else as well and is left for its last owner to wipe.
    if (!bytes.isEmpty() && !bytes.isDetached())
        bytes = QByteArray();
    // The buffer is known to be unshared here, so data() makes no copy and the zeros land on the
    // original bytes. Unlike a plain memset, sodium_memzero is not optimised away before the
    // release.
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

} // namespace detail

ControlFileKeyPieces::ControlFileKeyPieces(QByteArray a, QByteArray b, QByteArray c)
    : partA(std::move(a)), partB(std::move(b)), partC(std::move(c))
{
}

// Copies share their buffers, so destroying one of them only drops its reference and the last
// owner wipes the bytes. Declaring the copy operations and the destructor also suppresses the
// implicit moves, so moving an object copies it.
ControlFileKeyPieces::ControlFileKeyPieces(const ControlFileKeyPieces& other)
    : partA(other.partA), partB(other.partB), partC(other.partC)
{
}

ControlFileKeyPieces& ControlFileKeyPieces::operator=(const ControlFileKeyPieces& other)
{
    // Without this test, self-assignment would wipe the pieces before copying them.
    if (this != &other) {
        detail::wipe(partA);
        detail::wipe(partB);
        detail::wipe(partC);
        partA = other.partA;
        partB = other.partB;
        partC = other.partC;
    }
    return *this;
}

ControlFileKeyPieces::~ControlFileKeyPieces()
{
    detail::wipe(partA);
    detail::wipe(partB);
    detail::wipe(partC);
}

bool ControlFileKeyPieces::isComplete() const
{
    return partA.size() == detail::kKeyBytes && partB.size() == detail::kKeyBytes
        && partC.size() == detail::kKeyBytes;
}

ControlFileKeyPieces ControlFileKeyPieces::fromSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("controlFileKey"));
    // A missing setting becomes an empty array, which isComplete() later refuses by its length.
    auto piece = [&settings](const QString& key) {
        QByteArray text = settings.value(key).toString().toLatin1();
        QByteArray bytes = QByteArray::fromBase64(text);
        // The base64 text is as secret as the bytes it encodes, so this buffer is wiped too.
        detail::wipe(text);
        return bytes;
    };
    return ControlFileKeyPieces(piece(QStringLiteral("partA")), piece(QStringLiteral("partB")),
                                piece(QStringLiteral("partC")));
}

SealedStorage::SealedStorage(const ControlFileKeyPieces& pieces)
{
    // sodium_init() returns 1 when the library is already initialised, so only a negative result
    // is a failure.
    if (sodium_init() < 0) {
        qCWarning(lcImport, "VmrtFileParser: sodium_init() failed -- .vmrt files will not load");
        return;
    }
    if (!pieces.isComplete()) {
        // Sealing with a partial key would mean sealing with a guessable one.
        qCWarning(lcImport, "VmrtFileParser: control-file key is not configured -- .vmrt files will not load");
        return;
    }
    // XOR folding must start from zero, or earlier contents would become part of the key.
    m_key.fill(0);
    detail::mix_key_part_a(m_key, pieces.partA);
    detail::mix_key_part_b(m_key, pieces.partB);
    detail::mix_key_part_c(m_key, pieces.partC);
    m_ready = true;
}

SealedStorage::SealedStorage(const QByteArray& key)
{
    if (sodium_init() < 0) {
        qCWarning(lcImport, "SealedStorage: sodium_init() failed");
        return;
    }
    // Must come before the memcpy, which reads a full key length from the array whatever its size.
    if (key.size() != detail::kKeyBytes)
        return;
    std::memcpy(m_key.data(), key.constData(), m_key.size());
    m_ready = true;
}

SealedStorage::~SealedStorage()
{
    sodium_memzero(m_key.data(), m_key.size());
}

// The container grows by 40 bytes: 100 plain bytes become 116 with the tag and 140 with the nonce.
// Empty input gives exactly kMinimumContainerBytes.
QByteArray SealedStorage::seal(const QByteArray& plain) const
{
    if (!m_ready)
        return QByteArray();
    unsigned char nonce[kNonceBytes];
    // Each call needs a fresh nonce, since reusing one with the same key breaks the cipher's
    // secrecy. Sealing the same bytes twice therefore gives different containers.
    randombytes_buf(nonce, sizeof nonce);

    const auto plainSize = static_cast<unsigned long long>(plain.size());
    QByteArray sealed(kTagBytes + plain.size(), Qt::Uninitialized);
    if (crypto_secretbox_easy(reinterpret_cast<unsigned char*>(sealed.data()),
                              reinterpret_cast<const unsigned char*>(plain.constData()), plainSize,
                              nonce, m_key.data())
        != 0) {
        qCWarning(lcImport, "vmrt: crypto_secretbox_easy failed");
        return QByteArray();
    }
    QByteArray container;
    container.reserve(kNonceBytes + sealed.size());
    container.append(reinterpret_cast<const char*>(nonce), kNonceBytes);
    container.append(sealed);
    return container;
}

QByteArray SealedStorage::open(const QByteArray& container) const
{
    if (!m_ready)
        return QByteArray();
    // Also keeps the sizes below from going negative. A container of exactly 40 bytes passes and,
    // if genuine, opens to an empty array.
    if (container.size() < kMinimumContainerBytes) {
        qCWarning(lcImport, "vmrt: cipher too short (%lld bytes, need >= %d)",
                  static_cast<long long>(container.size()), kMinimumContainerBytes);
        util::reportError(util::DataIntegrity,
                          QStringLiteral("sealed file too short (%1 bytes)").arg(container.size()),
                          Q_FUNC_INFO, __LINE__, 1);
        return QByteArray();
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(container.constData());
    const auto* cipher = nonce + kNonceBytes;
    const qsizetype cipherSize = container.size() - kNonceBytes;
    // Reverses the sizes of seal: 140 bytes less the nonce are 116, less the tag 100.
    QByteArray plain(cipherSize - kTagBytes, Qt::Uninitialized);
    // The tag is checked before anything is decrypted, so on failure the uninitialised buffer is
    // dropped and never returned.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher,
                                   static_cast<unsigned long long>(cipherSize), nonce, m_key.data())
        != 0) {
        qCWarning(lcImport, "vmrt: crypto_secretbox_open_easy failed -- key mismatch or file tampered");
        util::reportError(util::DataIntegrity,
                          QStringLiteral("sealed file does not open: key mismatch or file tampered"),
                          Q_FUNC_INFO, __LINE__, 1);
        return QByteArray();
    }
    return plain;
}

} // namespace velomira::importer
