#include "graph/SlidingImage.h"

#include "graph/RasterOps.h"

#include <cstring>

namespace {

// Steps of one column between two moves of the pixels, for a few KiB per graph.
constexpr int kSlack = 32;

using Buffer = std::shared_ptr<uchar[]>;

void releaseBuffer(void* holder)
{
    delete static_cast<Buffer*>(holder);
}

size_t bytesOf(int width, int height)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(QRgb);
}

} // namespace

void SlidingImage::resize(int width, int height)
{
    m_view = QImage();
    m_buffer.reset();
    m_width = width;
    m_height = height;
    m_bufferWidth = 0;
    if (width <= 0 || height <= 0)
        return;
    m_bufferWidth = width + kSlack;
    m_buffer = Buffer(new uchar[bytesOf(m_bufferWidth, height)]);
    show(0);
}

QImage& SlidingImage::canvas()
{
    if (shared()) {
        // Copy on write, as QImage itself does: the copy keeps the old buffer alive.
        Buffer own(new uchar[bytesOf(m_bufferWidth, m_height)]);
        std::memcpy(own.get(), m_buffer.get(), bytesOf(m_bufferWidth, m_height));
        m_buffer = std::move(own);
        show(m_left);
    }
    return m_view;
}

void SlidingImage::shiftLeft(int step)
{
    if (m_view.isNull() || step <= 0 || step >= m_width)
        return;
    if (m_left + step + m_width <= m_bufferWidth) {
        show(m_left + step);
        return;
    }
    canvas();
    // The window reached the buffer's end: what it keeps moves to the buffer's start.
    QImage whole(m_buffer.get(), m_bufferWidth, m_height, QImage::Format_RGB32);
    RasterOps::shiftLeft(whole, m_left + step);
    show(0);
}

void SlidingImage::show(int left)
{
    m_left = left;
    // Each view holds the buffer, so a copy of it outlives a resize.
    m_view = QImage(m_buffer.get() + static_cast<size_t>(left) * sizeof(QRgb), m_width, m_height,
                    static_cast<qsizetype>(m_bufferWidth) * sizeof(QRgb), QImage::Format_RGB32, releaseBuffer,
                    new Buffer(m_buffer));
}

bool SlidingImage::shared() const
{
    // Ours and our view's hold are the only ones unless an earlier view lives on in a copy.
    return !m_view.isNull() && (!m_view.isDetached() || m_buffer.use_count() > 2);
}
