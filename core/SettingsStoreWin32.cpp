// The look-ahead setting in the registry of the current user:
// HKEY_CURRENT_USER\Software\TavroPlugIns\Hushwarden, value "lookAhead",
// a REG_DWORD in milliseconds.
#include <windows.h>

#include "core/LookAhead.h"

namespace {
// Keeps the look-ahead time as a registry value two keys below the user's Software key. Both
// functions walk down one key at a time, go deeper only when the step before succeeded, and close
// in reverse order what they opened. Reading only opens keys, so a missing one means no setting;
// storing creates the two lower keys as needed and reports no failure.
const char kVendorKey[] = "TavroPlugIns";
const char kProductKey[] = "Hushwarden";
const char kValueName[] = "lookAhead";
// Not const, because RegCreateKeyExA takes the class name as a pointer to writable characters.
char kKeyClass[] = "tvp";
}  // namespace

bool readLookAheadSetting(std::uint32_t& lookAheadMs) {
    bool found = false;
    HKEY software = nullptr, vendor = nullptr, product = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &software) == ERROR_SUCCESS) {
        if (RegOpenKeyExA(software, kVendorKey, 0, KEY_ALL_ACCESS, &vendor) == ERROR_SUCCESS) {
            if (RegOpenKeyExA(vendor, kProductKey, 0, KEY_QUERY_VALUE, &product) == ERROR_SUCCESS) {
                // The type is not examined, but only a value of exactly four
                // bytes is a time; anything shorter or longer means none.
                DWORD value = 0;
                // Goes in as the room available and comes back as the bytes stored: a two-byte
                // value succeeds with size 2, and a longer one fails with ERROR_MORE_DATA. Either
                // way lookAheadMs is left alone.
                DWORD size = sizeof value;
                if (RegQueryValueExA(product, kValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
                        ERROR_SUCCESS &&
                    size == sizeof value) {
                    lookAheadMs = value;
                    found = true;
                }
                RegCloseKey(product);
            }
            RegCloseKey(vendor);
        }
        RegCloseKey(software);
    }
    return found;
}

void storeLookAheadSetting(std::uint32_t lookAheadMs) {
    HKEY software = nullptr, vendor = nullptr, product = nullptr;
    DWORD disposition = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &software) != ERROR_SUCCESS)
        return;
    // Opens the key when it exists and creates it otherwise; both outcomes serve, so disposition
    // is never looked at.
    if (RegCreateKeyExA(software, kVendorKey, 0, kKeyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &vendor,
                        &disposition) == ERROR_SUCCESS) {
        if (RegCreateKeyExA(vendor, kProductKey, 0, kKeyClass, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                            &product, &disposition) == ERROR_SUCCESS) {
            DWORD value = lookAheadMs;
            RegSetValueExA(product, kValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
            RegCloseKey(product);
        }
        RegCloseKey(vendor);
    }
    RegCloseKey(software);
}
