// What the decoration suit preview tells the editor that opened it.
#pragma once

class DecorationSuit;

class DecoSuitSceneDelegate {
public:
    virtual ~DecoSuitSceneDelegate() = default;
    // Called after the suit's items have replaced the room content.
    virtual void onChangeDecorationSuit(DecorationSuit* suit) = 0;
};
