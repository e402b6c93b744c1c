"""Binary PPM pictures (P6, as djpeg -pnm writes them): load(path) gives (width, height, px), px(x, y)
being the (r, g, b) of a pixel."""


def load(path):
    data = open(path, "rb").read()
    # P6 <w> <h> <max> then RGB bytes.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    pixels = data[pos:]

    def px(x, y):
        i = 3 * (y * w + x)
        return tuple(pixels[i:i + 3])

    return w, h, px
