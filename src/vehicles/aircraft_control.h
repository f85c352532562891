#pragma once

#include "platform/core/behaviour.h"

namespace tess {

// The flight model of an aeroplane (through its two- or four-axis input adapter) or a
// helicopter, as the vehicle core feeds it. The owner enables it while someone drives and
// calls Control; other members keep it disabled and call ClientControl with the stream.
class AircraftControl : public Behaviour {
public:
    virtual bool IsHelicopter() const { return false; }
    // A four-axis adapter takes yaw as well; a two-axis one only roll, pitch, throttle, brake.
    virtual bool FourAxis() const { return false; }
    virtual void Control(float roll, float pitch, float yaw, float throttle, bool airBrake) = 0;
    // Helicopters read only the throttle and the occupied flag; aeroplanes all of it.
    virtual void ClientControl(float roll, float pitch, float yaw, float throttle, bool airBrake,
                               float forwardSpeed, bool occupied) = 0;
};

}  // namespace tess
