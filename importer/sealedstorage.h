#pragma once

#include <QByteArray>

#include <array>

namespace velomira::importer {

// The three pieces the control-file key is made of. They are configuration
// (settings group "controlFileKey", keys "partA", "partB", "partC", each the
// base64 text of 32 bytes), never part of the code and never logged. The
// buffers are wiped when the object goes.
struct ControlFileKeyPieces
{
    QByteArray partA;
    QByteArray partB;
    QByteArray partC;

    ControlFileKeyPieces() = default;
    ControlFileKeyPieces(QByteArray a, QByteArray b, QByteArray c);
    ControlFileKeyPieces(const ControlFileKeyPieces& other);
    ControlFileKeyPieces& operator=(const ControlFileKeyPieces& other);
    ~ControlFileKeyPieces();

    // All three pieces hold exactly the key length.
    bool isComplete() const;

    // Reads the pieces from the application's settings store.
    static ControlFileKeyPieces fromSettings();
};

namespace detail {

inline constexpr int kKeyBytes = 32;
using SecretKey = std::array<unsigned char, kKeyBytes>;

// Each folds one 32-byte piece into the key in place; a piece of another
// length leaves the key unchanged.
void mix_key_part_a(SecretKey& key, const QByteArray& piece);
void mix_key_part_b(SecretKey& key, const QByteArray& piece);
void mix_key_part_c(SecretKey& key, const QByteArray& piece);

// Overwrites the bytes so a secret does not linger in freed memory.
void wipe(QByteArray& bytes);

} // namespace detail

// Authenticated secret-key sealing of byte arrays (XSalsa20-Poly1305): the
// container is a fresh 24-byte nonce, then the 16-byte tag and the cipher.
// Used for the web rides' control files and the per-user catalogue cache.
// Not ready (libsodium failed, or no complete key configured): every
// operation answers empty. Read-only after construction, so one object may be
// used from several threads.
class SealedStorage
{
public:
    static constexpr int kNonceBytes = 24;
    static constexpr int kTagBytes = 16;
    static constexpr int kMinimumContainerBytes = kNonceBytes + kTagBytes;

    explicit SealedStorage(const ControlFileKeyPieces& pieces);
    // A whole key of its own (exactly kKeyBytes), for data that must not
    // share the control-file key; another length leaves the storage not ready.
    explicit SealedStorage(const QByteArray& key);
    ~SealedStorage();

    SealedStorage(const SealedStorage&) = delete;
    SealedStorage& operator=(const SealedStorage&) = delete;

    bool isReady() const { return m_ready; }

    // The sealed container, or an empty array on failure.
    QByteArray seal(const QByteArray& plain) const;
    // The plain bytes, or an empty array when the container is short, altered
    // or sealed with another key (reported).
    QByteArray open(const QByteArray& container) const;

private:
    bool m_ready = false;
    detail::SecretKey m_key{};
};

} // namespace velomira::importer
