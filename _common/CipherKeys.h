#pragma once
// The two keys of the cipher scheme (AESCipher.h) and the installed UID they rest on.
//
// - Application pass phrase: the build setting "app.passPhrase" (qx::AppSettings), the same
//   on every device, so data encrypted with it alone reads anywhere. A missing setting
//   reads as "" (one error line per process): a broken build, whose data no other build reads.
// - Installed UID: "<seconds>.<microseconds>.<five digits>" (wall clock at the moment of the
//   draw, and a uniform random 0..99999 zero-padded; at most 23 characters). Drawn once per
//   installation and kept in qx::UserDefaults under AESEncrypt("saved.user.key", pass
//   phrase), its value AESEncrypt(UID, pass phrase); held in memory after the first call.
//   An entry that decrypts to nothing counts as missing: a new UID is drawn and stored.
//   When the UID entry is lost, every device-key setting and file reads as missing.
// - Device key: the pass phrase immediately followed by the installed UID.
//
// No key is ever logged. Thread-safe (the first call may touch UserDefaults).
// PlatformManager::getAppEncKey/getInstalledUID/getInstalledEncID forward here.
#include <string>

class CipherKeys {
public:
    CipherKeys() = delete;

    static std::string getAppEncKey();
    static std::string getInstalledUID();
    static std::string getInstalledEncID();

    // Forgets the UID held in memory (as a new process would; also the missing-setting
    // report); the stored entry stays.
    static void resetForTesting();
    // The stored-settings key of the UID entry under the current pass phrase.
    static std::string uidEntryKey();
};
