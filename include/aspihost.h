#pragma once
// One host adapter as the ASPI manager reports it.
#include <cstdint>

class AspiHostAdapter {
public:
    // Asks the ASPI manager about the adapter. An adapter it does not know becomes number
    // count + 1 with id 0 and empty names, so that isValid() is false.
    explicit AspiHostAdapter(uint8_t adapter);
    AspiHostAdapter();
    AspiHostAdapter(const AspiHostAdapter&) = default;
    AspiHostAdapter& operator=(const AspiHostAdapter&) = default;
    virtual ~AspiHostAdapter() = default;

    virtual bool isValid() const;

    // Each copies a text of up to 16 characters into a buffer of 17 bytes.
    char* getHostAdapterName(char* buffer) const;
    char* getScsiManagerName(char* buffer) const;

    uint8_t getHostAdapterNumber() const { return number_; }
    uint8_t getScsiId() const { return scsiId_; }
    uint16_t getNumberOfHostAdapters() const { return numberOfHostAdapters_; }

private:
    void init();

    uint8_t number_ = 0;
    uint8_t scsiId_ = 0;
    char managerName_[17] = {};
    char adapterName_[17] = {};
    uint16_t numberOfHostAdapters_ = 0;
};
