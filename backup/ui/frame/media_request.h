#pragma once
// The small state machines that get the right medium into a device: they read the medium,
// prompt for another, offer to format a blank or foreign tape, warn about write protection
// and give up when the user cancels. Each runs to its end inside its constructor.
#include <cstdint>
#include <memory>
#include <string>

#include "backup/engine/engine_error.h"

class BackupDevice;
class CatalogFile;
class DeviceList;
class MediaInfo;
class zWindow;

class MediaRequest {
public:
    enum Kind : uint16_t { eFormat = 0, eNextMedium = 1, eCheck = 2, eCheckRebuild = 3, ePrepareBackup = 4,
                           eScan = 5, eDiskSet = 6 };
    static constexpr uint16_t kDone = 8;
    static constexpr uint16_t kReady = 1;
    static constexpr uint16_t kFailed = 2;

    virtual ~MediaRequest();
    MediaRequest(const MediaRequest&) = delete;
    MediaRequest& operator=(const MediaRequest&) = delete;

    // True while the machine goes on.
    virtual bool step() { return false; }
    void run();
    uint16_t getResult() const { return result_; }
    EngineErrorCode getLastCode() const { return lastCode_; }

protected:
    MediaRequest(zWindow* owner, BackupDevice* device, void* context, CatalogFile* catalog, uint16_t kind);

    EngineErrorCode readMedia(MediaInfo* into = nullptr);
    // The read before a medium is written: a write-protected one is told; the next state is
    // 2 (ask for another medium) when it is protected or absent, else 4.
    uint16_t readForWriting(MediaInfo* into);
    // Ends the machine with the medium ready, or with the last code's error shown.
    void succeed();
    void fail();
    bool checkDiskSpace();
    void showWriteProtected();
    void showError();
    bool confirmFormat(const char* name, const char* comment);
    bool offerFormat(std::string* name, std::string* comment);
    bool promptForMedium(const char* tapeName, uint32_t volume);
    bool promptForDisk(const char* name, uint32_t volume);
    bool isTape() const;
    // The tape's identity before a format, and the new tape header written after it; the
    // main frame then forgets the catalogs of the old identity.
    void noteTapeIdentity();
    EngineErrorCode writeNewTape(const std::string& name, const std::string& comment, uint16_t ecc);
    std::string label() const;

    zWindow* owner_;
    uint16_t state_ = 0;
    uint16_t result_ = kFailed;
    BackupDevice* device_;
    void* context_;
    MediaInfo* media_ = nullptr;
    EngineErrorCode lastCode_ = eEngineOk;
    CatalogFile* catalog_;
    uint16_t kind_;
    uint8_t writeProtected_ = 0;
    uint16_t oldTapeDate_ = 0;
    uint16_t oldTapeTime_ = 0;
    uint32_t oldVolume_ = 0;
    // The error correction chosen in the Format Tape dialog that a request opened.
    uint16_t offeredEcc_ = 0;
};

class FormatRequest : public MediaRequest {
public:
    FormatRequest(zWindow* owner, BackupDevice* device, CatalogFile* catalog, const std::string& name,
                  const std::string& comment, uint16_t ecc);
    bool step() override;

private:
    std::string name_;
    std::string comment_;
    uint16_t ecc_;
};

class NextMediaRequest : public MediaRequest {
public:
    NextMediaRequest(zWindow* owner, BackupDevice* device, void* unused, CatalogFile* catalog);
    ~NextMediaRequest() override;
    bool step() override;

private:
    uint16_t filledDate_ = 0;
    uint16_t filledTime_ = 0;
    uint32_t filledVolume_ = 0;
    std::unique_ptr<MediaInfo> inserted_;
};

class CheckMediaRequest : public MediaRequest {
public:
    CheckMediaRequest(zWindow* owner, BackupDevice* device, CatalogFile* catalog, uint32_t volume, bool rebuild);
    bool step() override;

private:
    uint32_t wantedVolume();
    bool findDiskVolume();
    bool askWrongVolume(uint16_t text, uint32_t found, uint32_t wanted);
    // 0 the wanted medium, 1 another tape or set, 2 an earlier volume, 3 a later one.
    int compareMedium(uint32_t wanted);

    uint32_t volume_;
    bool rebuild_;
};

class BackupMediaRequest : public MediaRequest {
public:
    BackupMediaRequest(zWindow* owner, BackupDevice* device, DeviceList* devices, CatalogFile* catalog);
    bool step() override;

private:
    std::string name_;
    std::string comment_;
};

class ScanMediaRequest : public MediaRequest {
public:
    ScanMediaRequest(zWindow* owner, BackupDevice* device);
    bool step() override;

protected:
    ScanMediaRequest(zWindow* owner, BackupDevice* device, uint16_t kind);
};

class DiskSetRequest : public ScanMediaRequest {
public:
    DiskSetRequest(zWindow* owner, BackupDevice* device);
};
