#pragma once
// The two keys of the cipher scheme (AESCipher.h) and the installed UID they rest on.
//
// - Application pass phrase: the build setting "app.passPhrase" (qx::AppSettings), the same
//   on every device, so data encrypted with it alone reads anywhere. A missing setting
//   reads as "" (one error line per process) and stops saving (qx::SaveGuard): what a broken
//   build wrote no other build would read.
// - Installed UID: "<seconds>.<microseconds>.<five digits>" (wall clock at the moment of the
//   draw, and a uniform random 0..99999 zero-padded; at most 23 characters). Drawn once per
//   installation and kept in qx::UserDefaults under AESEncrypt("saved.user.key", pass
//   phrase), its value AESEncrypt(UID, pass phrase); held in memory after the first call.
//   When the UID entry is lost, every device-key setting and file reads as missing, so a new
//   UID is stored only on a first start: not while the stored settings are unreadable, not
//   when the entry is there but decrypts to nothing, and not when privateinfo.dat or
//   publicinfo.dat (written under an earlier UID) exists. In those cases saving stops
//   (qx::SaveGuard) and the run goes on with a UID drawn for it alone.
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
    // The UID was drawn for this run alone (saving was stopped before it could be stored, or
    // the stored one could not be read): nothing encrypted under the device key can be read.
    static bool isInstalledUIDForThisRunOnly();

    // Forgets the UID held in memory (as a new process would; also the missing-setting
    // report); the stored entry stays.
    static void resetForTesting();
    // The stored-settings key of the UID entry under the current pass phrase.
    static std::string uidEntryKey();
    // Names a file in PathManager's configuration folder that is encrypted under the device
    // key: while one is there, a missing UID entry means the key was lost, not a first start.
    // The file's owner registers it (static initialisation of its object is fine).
    static bool addDeviceKeyedFile(const char* fileName);
};
