// Stand-in for the multi-line text input: keeps its text and records the rest.
package com.vantory.Lumicot.widget;

import com.vantory.Lumicot.Recorder;

public class TextViewHelper {
    private static final TextViewHelper instance = new TextViewHelper();
    private String text = "";
    private String placehold = "";

    public static TextViewHelper getInstance() {
        return instance;
    }

    public void createTextView(float scale) { Recorder.call("createTextView " + scale); }
    public void setRect(int x, int y, int width, int height) { Recorder.call("setRect " + x + " " + y + " " + width + " " + height); }
    public void setText(String value) { text = value; }
    public String getText() { return text; }
    public void setPlacehold(String value) { placehold = value; }
    public String getPlacehold() { return placehold; }
    public void setTextColor(int r, int g, int b, int a) { Recorder.call("setTextColor " + r + " " + g + " " + b + " " + a); }
    public void setBackgroundColor(int r, int g, int b, int a) { Recorder.call("setBackgroundColor " + r + " " + g + " " + b + " " + a); }
    public void setPlaceholdColor(int r, int g, int b, int a) { Recorder.call("setPlaceholdColor " + r + " " + g + " " + b + " " + a); }
    public void setFontSize(float size) { Recorder.call("setFontSize " + size); }
    public void setVisible(boolean visible) { Recorder.call("setVisible " + visible); }
    public void setEnable(boolean enabled) { Recorder.call("setEnable " + enabled); }
}
