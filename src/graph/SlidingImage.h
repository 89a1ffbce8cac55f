#pragma once

#include <QImage>

#include <memory>

// A picture that moves left as a window over a wider buffer: its pixels move only when the
// window reaches the buffer's end, not at every step. A copy of image() keeps what it showed,
// as any QImage copy does.
class SlidingImage
{
public:
    // The contents are undefined afterwards; a size without pixels gives a null image.
    void resize(int width, int height);

    const QImage& image() const { return m_view; }
    // The picture to draw on, shared with no copy of image().
    QImage& canvas();
    // Moves the picture `step` columns to the left. The `step` rightmost columns are left as
    // they come (the caller paints them next); a step of the whole width moves nothing.
    void shiftLeft(int step);

private:
    void show(int left);
    bool shared() const;

    std::shared_ptr<uchar[]> m_buffer;
    int m_bufferWidth = 0;
    int m_width = 0;
    int m_height = 0;
    int m_left = 0;
    QImage m_view;
};
