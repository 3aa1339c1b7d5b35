// The page as the eye sees it, for the peers bench: the compositor's frames, taken with the
// DevTools screencast, each with the time the compositor swapped it in. Where the checker in
// watch.js reads the canvas in the drawing thread's animation frame, this looks at what was
// really put on the screen, after the canvas went through the page's frame and the compositor.
import { inflateSync } from 'node:zlib';

// A PNG as { width, height, channels, pixels }: 8-bit grey, RGB or RGBA without interlacing,
// which is what Chromium's screencast sends.
export function decodepng(bytes) {
    const signature = '89504e470d0a1a0a';
    if (bytes.subarray(0, 8).toString('hex') !== signature) throw new Error('not a PNG');
    let width = 0, height = 0, channels = 0;
    const data = [];
    for (let at = 8; at + 8 <= bytes.length;) {
        const length = bytes.readUInt32BE(at);
        const kind = bytes.toString('latin1', at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        if (kind === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            const depth = body[8], type = body[9], interlace = body[12];
            channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[type];
            if (depth !== 8 || !channels || interlace) throw new Error(`PNG type ${type}/${depth}/${interlace}`);
        } else if (kind === 'IDAT') {
            data.push(body);
        } else if (kind === 'IEND') {
            break;
        }
        at += 12 + length;
    }
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = y * stride, up = out - stride;
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? pixels[out + i - channels] : 0;
            const b = y > 0 ? pixels[up + i] : 0;
            const c = y > 0 && i >= channels ? pixels[up + i - channels] : 0;
            let p = line[i];
            if (filter === 1) p += a;
            else if (filter === 2) p += b;
            else if (filter === 3) p += (a + b) >> 1;
            else if (filter === 4) {
                const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
                p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            pixels[out + i] = p & 255;
        }
    }
    return { width, height, channels, pixels };
}

// Whether a page pixel is lit in a decoded frame.
export function litpixel(image, x, y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
    const i = (y * image.width + x) * image.channels;
    for (let k = 0; k < Math.min(3, image.channels); ++k)
        if (image.pixels[i + k] > 100) return true;
    return false;
}

// Starts the screencast of page. Every frame is kept, undecoded, with its swap time in
// milliseconds since the epoch (the clock of performance.timeOrigin), and acknowledged at once:
// the screencast sends a frame only once the one before is acknowledged, so decoding here
// would let frames go by unseen.
export async function screencast(context, page) {
    const session = await context.newCDPSession(page);
    const frames = [];
    session.on('Page.screencastFrame', (frame) => {
        session.send('Page.screencastFrameAck', { sessionId: frame.sessionId }).catch(() => {});
        frames.push({ at: frame.metadata.timestamp * 1000, top: frame.metadata.offsetTop,
            data: frame.data, image: null });
    });
    await session.send('Page.startScreencast', { format: 'png', everyNthFrame: 1 });
    return {
        frames,
        // The swap time of the first frame swapped in after since (ms since the epoch) for which
        // seen(image) holds, or null if none comes within timeout ms.
        async first(since, seen, timeout = 1000) {
            const end = Date.now() + timeout;
            for (let i = 0; ; ++i) {
                while (i >= frames.length) {
                    if (Date.now() > end) return null;
                    await new Promise((resolve) => setTimeout(resolve, 2));
                }
                const frame = frames[i];
                if (frame.at < since) continue;
                frame.image ??= decodepng(Buffer.from(frame.data, 'base64'));
                if (seen(frame.image, frame.top)) return frame.at;
            }
        },
        // Forgets the frames so far.
        clear() { frames.length = 0; },
        stop: () => session.send('Page.stopScreencast').catch(() => {}),
    };
}
