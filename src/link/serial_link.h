#pragma once

#include <cstdint>

namespace kelvo {

// What the logger commands need of a serial line. CComm is the real one; tests script their own.
class SerialLink {
public:
    virtual ~SerialLink() = default;
    // Discards pending input and/or output. 0 when nothing is open.
    virtual int Purge(int receive, int transmit) = 0;
    // 1 when the bytes went out within the limit, 0 otherwise.
    virtual int Write(const std::uint8_t* bytes, int count, int limitMs) = 0;
    // Waits at most `limitMs` for `count` bytes; returns how many were placed (0..count).
    virtual int Read(std::uint8_t* buffer, int count, int limitMs) = 0;
};

// A serial line opened by COM number, as the connection logic uses it.
class ComPort : public SerialLink {
public:
    // 1 when COM `portNumber` is open with the given line settings, 0 otherwise.
    virtual int Open(int portNumber, int baud, int dataBits, int parityIndex, int stopBits) = 0;
    virtual void Close() = 0;
    // errno of the last failed open (0 when none), so the user can be told why.
    virtual int LastOpenError() const = 0;
};

}  // namespace kelvo
