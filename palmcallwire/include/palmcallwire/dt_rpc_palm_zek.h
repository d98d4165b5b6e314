#pragma once
// The handheld client interface that the main program creates through
// CreateRpcPalmZekClient. The handheld's store is the set file in the
// handheld's folder (palmcallwire/set_store.h); the folder is read from the
// user registry at every call (palmcallwire/handheld_folder.h), so a changed
// setting counts from the next call on. No folder set, or a folder that is
// not there, is no handheld.
//
// Every operation returns a u32 result: 0 success, else the number of a
// palm::StoreStatus (1 no handheld, 2 the set file cannot be read,
// 3 damaged, 4 no such set, 5 a set of that name exists, 6 a name or
// argument the handheld cannot take, 7 full, 8 writing failed). A failed
// operation leaves every destination unchanged.
//
// Names are bytes up to their zero byte. Names passed in are read within
// kPalmNameArgumentSize bytes; a longer one (or a null pointer) gives 6. A
// stored name holds 1..32 bytes.
//
// The virtual functions are in their fixed slot order. The caller owns the
// client and destroys it through the virtual destructor. An object is used
// from one thread at a time; several objects, threads and processes may
// work on one store at once (palmcallwire/set_store.h).

#include <stddef.h>
#include <stdint.h>

// One set as the handheld keeps it: 45 bytes.
struct dt_palm_set {
    char name[33];     // zero-terminated, at most 32 bytes
    uint8_t block[8];  // bytes 0..7 of the parameter block
    uint8_t spare[4];  // not used; stored as zero
};
static_assert(sizeof(dt_palm_set) == 45);
static_assert(offsetof(dt_palm_set, block) == 33);
static_assert(offsetof(dt_palm_set, spare) == 41);

// ReadSet's name buffer and AdaptName's buffer.
inline constexpr size_t kPalmReadNameSize = 35;
inline constexpr size_t kPalmAdaptNameSize = 100;
// The longest argument a name is looked for in, its zero byte included.
inline constexpr size_t kPalmNameArgumentSize = kPalmAdaptNameSize;

class dt_rpc_palm_zek {
public:
    // Slot 0: the path of the handheld's set file, zero-terminated, into a
    // buffer of size bytes (6 when it does not fit).
    virtual uint32_t GetStoreFile(char* buffer, uint32_t size) = 0;
    // Slot 1.
    virtual ~dt_rpc_palm_zek() = default;
    // Slot 2: the number of sets stored. Non-zero: no handheld answers (no
    // folder, or a set file that cannot be read or is damaged).
    virtual uint32_t GetSetCount(uint16_t* count) = 0;
    // Slot 3: index 0 deletes the set of that name; 1..count the index-th
    // set (name not used).
    virtual uint32_t DeleteSet(uint16_t index, const char* name) = 0;
    // Slot 4: stores a new set under the set's name; 5 when one of that name
    // exists (nothing is overwritten). The name must be terminated within
    // its field. Bytes after the name's zero byte and the spare bytes are
    // stored as zero.
    virtual uint32_t WriteSet(dt_palm_set set) = 0;
    // Slot 5: index 0 finds the set by the name in the name buffer; index
    // 1..count takes the index-th set and writes its name into the buffer
    // (at most 33 bytes of its kPalmReadNameSize). The set goes to *set.
    virtual uint32_t ReadSet(uint16_t index, char* name, dt_palm_set* set) = 0;
    // Slot 6: the name in the buffer (kPalmAdaptNameSize bytes) becomes the
    // name as the handheld stores it: cut to 32 bytes, never inside a UTF-8
    // character. Works without a handheld.
    virtual uint32_t AdaptName(char* name) = 0;
    // Slot 7: save and rename. Stores the set in the place of the set named
    // old_name, in one atomic replacement of the store: afterwards the store
    // holds the old set or the new one, never neither. 4 when old_name is
    // not stored; 5 when the set's name is another stored set's.
    virtual uint32_t ReplaceSet(const char* old_name, dt_palm_set set) = 0;
};

// The factory, exported unmangled: a new client, or null when no memory is
// left. The arguments name the client to the handheld; the main program
// passes ("Palm", "PALM", 102, 103). The store needs none of them.
extern "C" {
typedef dt_rpc_palm_zek* (*CreateRpcPalmZekClientFn)(const char* first, const char* second,
                                                     unsigned short first_number, unsigned short second_number);
dt_rpc_palm_zek* CreateRpcPalmZekClient(const char* first, const char* second, unsigned short first_number,
                                        unsigned short second_number);
}
