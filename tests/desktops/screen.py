"""Reading Classroom Map from a picture of the whole screen: where its window is, whether a
computer icon is shown at a place, and where a dialog is drawn."""
import time

from PIL import Image, ImageChops

FLOOR = (9, 142, 37)
MAP_TOP = 80            # the map starts this far down the client area
CLIENT_SIZE = (640, 535)
ICON_SIZE = 32
PATIENCE = 20.0         # seconds a check waits for a state; a passing run never waits this long


def wait_for(condition, what, timeout=PATIENCE, poll=0.05):
    """Polls the condition until it gives something true; returns it, or raises naming what
    did not happen."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(what)
        time.sleep(poll)


def _mask(image, low, high):
    """255 where every channel of the pixel lies in [low, high] (per channel), else 0."""
    bands = [band.point(lambda v, lo=lo, hi=hi: 255 if lo <= v <= hi else 0)
             for band, lo, hi in zip(image.split(), low, high)]
    return ImageChops.multiply(ImageChops.multiply(bands[0], bands[1]), bands[2])


def floor_mask(image, tolerance=14):
    return _mask(image, [c - tolerance for c in FLOOR], [c + tolerance for c in FLOOR])


def count(mask):
    return mask.histogram()[255]


def channel_difference(a, b):
    """The largest channel difference of each pixel, as a grey image."""
    r, g, bl = ImageChops.difference(a, b).split()
    return ImageChops.lighter(ImageChops.lighter(r, g), bl)


def mismatches(a, b, tolerance):
    """How many pixels of two same-sized pictures differ by more than the tolerance."""
    return sum(channel_difference(a, b).histogram()[tolerance + 1:])


class Pictures:
    """The program's own pictures, as the build drew them."""

    def __init__(self, folder):
        self.map = Image.open(f"{folder}/map.jpg").convert("RGB")
        self.icon = Image.open(f"{folder}/AddPc.bmp").convert("RGB")
        self.map_floor_box = floor_mask(self.map).getbbox()


class Window:
    """The main window's client area on the screen."""

    def __init__(self, origin):
        self.x, self.y = origin

    def screen(self, point):
        return (self.x + point[0], self.y + point[1])

    def rect(self):
        return (self.x, self.y, self.x + CLIENT_SIZE[0], self.y + CLIENT_SIZE[1])

    def contains(self, point):
        left, top, right, bottom = self.rect()
        return left <= point[0] < right and top <= point[1] < bottom

    def crop(self, shot, box):
        """A piece of the screenshot given in client coordinates (left, top, right, bottom)."""
        return shot.crop((self.x + box[0], self.y + box[1], self.x + box[2], self.y + box[3]))


def find_map(shot, pictures):
    """The client origin of a window showing the classroom map, found by the map's floor; None
    while no whole map is on the screen."""
    box = floor_mask(shot).getbbox()
    if not box:
        return None
    fx, fy = pictures.map_floor_box[:2]
    origin = (box[0] - fx, box[1] - fy - MAP_TOP)
    window = Window(origin)
    shown = window.crop(shot, (0, MAP_TOP, 640, MAP_TOP + 430))
    # The whole map, give or take the JPEG decoder's rounding and a pointer drawn over it.
    if shown.size != pictures.map.size or mismatches(shown, pictures.map, 12) > 2000:
        return None
    return window


def icon_shown(shot, window, top_left, pictures):
    x, y = top_left
    shown = window.crop(shot, (x, y, x + ICON_SIZE, y + ICON_SIZE))
    return mismatches(shown, pictures.icon, 8) <= 8


def map_shown(shot, window, box, pictures):
    """The map as drawn, with nothing over it, in the client box (which lies on the map)."""
    left, top, right, bottom = box
    expected = pictures.map.crop((left, top - MAP_TOP, right, bottom - MAP_TOP))
    return mismatches(window.crop(shot, box), expected, 12) <= 8


def without(shot, boxes, reference):
    """The screenshot with the given screen boxes taken from the reference instead (where the
    pointer is drawn on some desktops)."""
    shot = shot.copy()
    for box in boxes:
        shot.paste(reference.crop(box), box[:2])
    return shot


def dialog_box(before, now):
    """The screen rectangle of the largest light, neutral grey area that appeared since the
    reference picture (a dialog's face: its background, field and button), or None."""
    changed = channel_difference(before, now).point(lambda v: 255 if v > 24 else 0)
    r, g, b = now.split()
    low = ImageChops.darker(ImageChops.darker(r, g), b)
    high = ImageChops.lighter(ImageChops.lighter(r, g), b)
    neutral = ImageChops.subtract(high, low).point(lambda v: 255 if v <= 12 else 0)
    light = low.point(lambda v: 255 if v >= 190 else 0)
    face = ImageChops.multiply(ImageChops.multiply(changed, neutral), light)
    # Cells of 8x8 pixels, most of them face; the largest group of touching cells.
    cell = 8
    small = face.resize((face.width // cell, face.height // cell), Image.BOX)
    width, height = small.size
    data = small.load()
    seen = set()
    best = []
    for sy in range(height):
        for sx in range(width):
            if (sx, sy) in seen or data[sx, sy] < 128:
                continue
            group, todo = [], [(sx, sy)]
            seen.add((sx, sy))
            while todo:
                cx, cy = todo.pop()
                group.append((cx, cy))
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if 0 <= nx < width and 0 <= ny < height and (nx, ny) not in seen and data[nx, ny] >= 128:
                        seen.add((nx, ny))
                        todo.append((nx, ny))
            if len(group) > len(best):
                best = group
    # A dialog's face is at least about 150x60 pixels.
    if len(best) < 120:
        return None
    xs = [c[0] for c in best]
    ys = [c[1] for c in best]
    return (min(xs) * cell, min(ys) * cell, (max(xs) + 1) * cell, (max(ys) + 1) * cell)


def red_pixels(image):
    """The critical icon's red, which only the error display shows."""
    return count(_mask(image, (150, 0, 0), (255, 90, 90)))


def white_pixels(image):
    """A prompt's text field."""
    return count(_mask(image, (250, 250, 250), (255, 255, 255)))


def darker(pixel, reference):
    """The pixel is a clearly darkened version of the reference (under a dark veil)."""
    return sum(pixel) <= 0.85 * sum(reference)


def centre(box):
    return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
