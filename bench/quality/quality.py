#!/usr/bin/python3
"""Restoration quality on real recordings, ours beside ffmpeg and sox.

    quality.py material WORK            excerpts of the Debian packages' recordings
    quality.py declick WORK BUILD [--rates 5,50] [--ours-opts "..."] [--peers]
    quality.py dehiss WORK BUILD [--snrs 10,20,30] [--colours white,pink] [--ours-opts "..."] [--peers]
    quality.py clicks WORK OUT [--rates 20] [--click-lowpass 6000] [--repeat 5] [--bursts 200 --seconds 20]
                                        the items with clicks or bursts, for bench/restoration/speed.sh

WORK holds the material (made once, not committed); BUILD is a build with the
runners (bench/restoration/runner, bench/dehiss/dehiss_runner). Clicks and noise
come from a seeded generator, so every run sees the same input.
"""
import argparse, os, shlex, struct, subprocess, sys, wave
import numpy as np

RATE = 44100
FS = 32767


def read_wav(path):
    with wave.open(path, 'rb') as w:
        ch, n = w.getnchannels(), w.getnframes()
        data = np.frombuffer(w.readframes(n), dtype='<i2').astype(np.int32)
    return data.reshape(-1, ch)


def write_wav(path, x):
    x = np.asarray(x)
    if x.ndim == 1:
        x = x[:, None]
    with wave.open(path, 'wb') as w:
        w.setnchannels(x.shape[1])
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(np.clip(x, -32768, 32767).astype('<i2').tobytes())


def run(cmd, **kw):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)
    if r.returncode != 0:
        sys.exit('failed: %s\n%s' % (' '.join(cmd), r.stderr))
    return r.stdout


# ---------------------------------------------------------------------------
# Material

def midi(path, program, notes, drone=None):
    """A format-0 MIDI file: notes are (start beat, beats, key, velocity)."""
    ev = []
    ev.append((0, bytes([0xC0, program])))
    if drone:
        ev.append((0, bytes([0xC1, drone[0]])))
        for t0, t1, key in drone[1]:
            ev.append((t0, bytes([0x91, key, 50])))
            ev.append((t1, bytes([0x81, key, 0])))
    for start, beats, key, vel in notes:
        ev.append((start, bytes([0x90, key, vel])))
        ev.append((start + beats, bytes([0x80, key, 0])))
    ev.sort(key=lambda e: (e[0], e[1][0] & 0xF0 == 0x90))
    tpq = 480
    track = bytearray(b'\x00\xff\x51\x03\x07\xa1\x20')  # 120 bpm
    last = 0
    for t, data in ev:
        ticks = int(round(t * tpq))
        d = ticks - last
        last = ticks
        vlq = [d & 0x7F]
        d >>= 7
        while d:
            vlq.insert(0, (d & 0x7F) | 0x80)
            d >>= 7
        track += bytes(vlq) + data
    track += b'\x00\xff\x2f\x00'
    with open(path, 'wb') as f:
        f.write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, tpq))
        f.write(b'MTrk' + struct.pack('>I', len(track)) + track)


def piano_notes(rng, beats=120):
    notes, t = [], 0.0
    scale = [0, 2, 4, 5, 7, 9, 11]
    while t < beats:
        root = 48 + int(rng.integers(0, 12))
        kind = int(rng.integers(0, 3))
        if kind == 0:  # staccato chord
            for k in (0, 4, 7, 12):
                notes.append((t, 0.25, root + k, int(rng.integers(90, 127))))
            t += 1.0
        elif kind == 1:  # fast arpeggio
            for i in range(8):
                notes.append((t + 0.25 * i, 0.3, root + 12 + scale[(i * 2) % 7], int(rng.integers(70, 120))))
            t += 2.0
        else:  # held chord and a pause
            for k in (0, 3, 7):
                notes.append((t, 1.5, root + k, int(rng.integers(60, 100))))
            t += 2.5
    return notes


def guitar_notes(rng, beats=120):
    notes, t = [], 0.0
    while t < beats:
        root = 40 + int(rng.integers(0, 12))
        for i, k in enumerate((0, 7, 12, 16, 19, 24)):
            notes.append((t + 0.125 * i, 1.5, root + k, int(rng.integers(80, 127))))
        t += 1.0 if rng.random() < 0.7 else 2.0
    return notes


def material(work):
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(20)
    cfg = '/etc/timidity/freepats.cfg'
    for name, prog, notes, drone in (
            ('piano', 0, piano_notes(rng), None),
            ('guitar', 24, guitar_notes(rng), (19, [(0, 120, 38), (0, 120, 45)]))):
        mid = os.path.join(work, name + '.mid')
        midi(mid, prog, notes, drone)
        raw = os.path.join(work, name + '-raw.wav')
        run(['timidity', '-c', cfg, '-Ow', '-s', str(RATE), '-o', raw, mid])
        x = read_wav(raw)
        if name == 'piano':
            x = x.mean(axis=1, keepdims=True)
        write_wav(os.path.join(work, name + '.wav'), x[:60 * RATE].round().astype(np.int32))
    # Speech: the English voice lines of a game, one after the other with short pauses.
    voice = '/usr/share/games/fillets-ng/sound/linux/en'
    files = sorted(os.listdir(voice))
    parts = []
    for f in files:
        wav = os.path.join(work, 'tmp.wav')
        run(['ffmpeg', '-nostdin', '-y', '-v', 'error', '-i', os.path.join(voice, f), '-ac', '1', '-ar', str(RATE),
             '-c:a', 'pcm_s16le', wav])
        parts.append(read_wav(wav)[:, 0])
        parts.append(np.zeros(int(0.4 * RATE), dtype=np.int32))
        if sum(len(p) for p in parts) > 60 * RATE:
            break
    write_wav(os.path.join(work, 'speech.wav'), np.concatenate(parts)[:60 * RATE])
    # A stereo ensemble: an excerpt of the game's music.
    src = '/usr/share/games/singularity/music/A New Journey.ogg'
    run(['ffmpeg', '-nostdin', '-y', '-v', 'error', '-ss', '20', '-t', '60', '-i', src, '-ac', '2', '-ar', str(RATE),
         '-c:a', 'pcm_s16le', os.path.join(work, 'ensemble.wav')])
    for f in os.listdir(work):
        if f.endswith('-raw.wav') or f == 'tmp.wav' or f.endswith('.mid'):
            os.remove(os.path.join(work, f))
    print('material in', work)


ITEMS = ['piano', 'guitar', 'speech', 'ensemble']

# ---------------------------------------------------------------------------
# DeClick

def lowpass(x, cutoff):
    """x through a 2nd-order Butterworth low-pass at cutoff Hz."""
    w = 2 * np.pi * cutoff / RATE
    alpha = np.sin(w) / np.sqrt(2.0)
    a0 = 1 + alpha
    b = np.array([1 - np.cos(w), 2 * (1 - np.cos(w)), 1 - np.cos(w)]) / (2 * a0)
    a1, a2 = -2 * np.cos(w) / a0, (1 - alpha) / a0
    y = np.zeros(len(x))
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        y[i] = b[0] * v + b[1] * x1 + b[2] * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, y[i]
    return y


def plant_clicks(clean, rate, seed, cutoff=None):
    """Clicks of 1 to 40 samples at -30 .. 0 dBFS, rate a second per channel,
    kept out of the first 2400 and the last 2100 frames (which no engine restores).
    With a cutoff the clicks pass a low-pass first (as through a pickup and a
    converter), and a click's length runs to the end of its ringing."""
    rng = np.random.default_rng(seed)
    dirty = clean.copy()
    n, chs = clean.shape
    clicks = []
    for c in range(chs):
        count = int(rate * n / RATE)
        pos = np.sort(rng.integers(2400, n - 2100 - 50, count))
        last = -100
        for p in pos:
            if p < last + 45:
                continue
            length = int(rng.integers(1, 41))
            amp = FS * 10 ** (rng.uniform(-30, 0) / 20)
            sign = 1 if rng.random() < 0.5 else -1
            t = np.arange(length)
            signs = np.where((t == 0) | (rng.integers(0, 4, length) > 0), sign, -sign)
            wave = signs * amp * np.exp(-t / 12.0)
            if cutoff:
                wave = lowpass(np.concatenate([wave, np.zeros(40)]), cutoff)
                length = int(np.flatnonzero(np.abs(wave) >= 1)[-1]) + 1
                wave = wave[:length]
            dirty[p:p + length, c] += wave.astype(np.int32)
            clicks.append((c, int(p), length))
            last = p + length
    return np.clip(dirty, -32768, 32767), clicks


def click_seed(rate, item, seed):
    """The generator's seed of the clicks at rate in item: declick and clicks plant the same set."""
    return int(rate * 100) + ITEMS.index(item) + 1000 * seed


def plant_bursts(clean, count, seed, lengths=(62, 199)):
    """count noise bursts per channel (every sample +-6000..12000, random sign) of lengths[0] to
    lengths[1] samples, one in each of count equal stretches of the recording."""
    rng = np.random.default_rng(seed)
    dirty = clean.copy()
    n, chs = clean.shape
    span = (n - 4500) // count
    for c in range(chs):
        for b in range(count):
            length = int(rng.integers(lengths[0], lengths[1] + 1))
            p = 2400 + b * span + int(rng.integers(0, max(1, span - length)))
            dirty[p:p + length, c] = (rng.integers(6000, 12001, length) * rng.choice([-1, 1], length))
    return dirty


def runs(mask, join=10):
    idx = np.flatnonzero(mask)
    if len(idx) == 0:
        return 0
    return int(1 + np.count_nonzero(np.diff(idx) > join))


def snr(ref, x):
    e = np.sum((x.astype(np.float64) - ref) ** 2)
    s = np.sum(ref.astype(np.float64) ** 2)
    return 10 * np.log10(s / e) if e > 0 else float('inf')


def measure_clicks(clean, dirty, out, clicks):
    n = min(len(clean), len(out))
    clean, dirty, out = clean[:n], dirty[:n], out[:n]
    corrupt = np.zeros(clean.shape, bool)
    near = np.zeros(clean.shape, bool)
    repaired = 0
    loud_read = 0
    for c, p, length in clicks:
        corrupt[p:p + length, c] = True
        click = dirty[p:p + length, c] - clean[p:p + length, c]
        # A click above -10 dBFS that went out as read.
        loud_read += bool(np.max(np.abs(click)) >= FS * 10 ** (-10 / 20) and
                          np.array_equal(out[p:p + length, c], dirty[p:p + length, c]))
        near[max(0, p - 8):p + length + 8, c] = True
        ce = np.sum((dirty[p:p + length, c] - clean[p:p + length, c]).astype(np.float64) ** 2)
        oe = np.sum((out[p:p + length, c] - clean[p:p + length, c]).astype(np.float64) ** 2)
        repaired += oe * 10 <= ce
    untouched = ~near
    err = np.abs(out - clean)
    false_alarms = sum(runs(untouched[:, c] & (np.abs(out[:, c] - dirty[:, c]) > 64)) for c in range(clean.shape[1]))
    full_new = int(np.count_nonzero((np.abs(out) >= FS) & (np.abs(clean) < FS)))
    runaway = int(np.count_nonzero((np.abs(out) >= FS) & (np.abs(clean) < FS) & (np.abs(dirty) < FS)))
    big = int(np.count_nonzero(untouched & (err >= 8192)))
    return dict(repaired=100.0 * repaired / max(1, len(clicks)), clicks=len(clicks), false=false_alarms,
                snr_corrupt=snr(clean[corrupt], out[corrupt]), snr_corrupt_in=snr(clean[corrupt], dirty[corrupt]),
                snr_untouched=snr(clean[untouched], out[untouched]), gain=snr(clean, out) - snr(clean, dirty),
                snr_in=snr(clean, dirty), full_new=full_new, runaway=runaway, big=big, loud_read=loud_read)


def declick(args):
    tools = {
        'ours': lambda i, o: [os.path.join(args.build, 'bench/restoration/runner'), i, o] + shlex.split(args.ours_opts),
    }
    if args.peers:
        tools['adeclick'] = lambda i, o: ['ffmpeg', '-nostdin', '-y', '-v', 'error', '-i', i, '-af', 'adeclick',
                                          '-c:a', 'pcm_s16le', o]
        tools['adeclick tuned'] = lambda i, o: ['ffmpeg', '-nostdin', '-y', '-v', 'error', '-i', i, '-af',
                                                'adeclick=m=s:a=8:t=1.5', '-c:a', 'pcm_s16le', o]
    tmp = os.path.join(args.work, 'tmp')
    os.makedirs(tmp, exist_ok=True)
    print('%-9s %5s %-15s %7s %6s %7s %7s %7s %7s %6s %5s %5s %5s' % (
        'item', 'rate', 'tool', 'repair%', 'false', 'SNRcor', 'SNRunt', 'SNRin', 'gain', 'newFS', 'runaw', 'big',
        'read'))
    totals = {}
    for rate in [float(r) for r in args.rates.split(',')]:
        for item in args.items.split(','):
            clean = read_wav(os.path.join(args.work, item + '.wav'))
            dirty, clicks = plant_clicks(clean, rate, click_seed(rate, item, args.seed), args.click_lowpass)
            din = os.path.join(tmp, 'dirty.wav')
            write_wav(din, dirty)
            for name, cmd in tools.items():
                out = os.path.join(tmp, 'out.wav')
                text = run(cmd(din, out))
                m = measure_clicks(clean, dirty, read_wav(out), clicks)
                extra = ''
                if 'bounded fills' in text:
                    words = text.replace(',', '').split()
                    extra = '  (alarms %s, of maximum length %s, kept %s, bounded fills %s)' % (
                        words[words.index('interventions') + 1], words[words.index('length') + 1],
                        words[words.index('kept') + 1], words[words.index('fills') + 1])
                print('%-9s %5g %-15s %7.1f %6d %7.1f %7.1f %7.1f %+7.1f %6d %5d %5d %5d%s' % (
                    item, rate, name, m['repaired'], m['false'], m['snr_corrupt'], m['snr_untouched'], m['snr_in'],
                    m['gain'], m['full_new'], m['runaway'], m['big'], m['loud_read'], extra))
                t = totals.setdefault(name, [])
                t.append(m)
    for name, ms in totals.items():
        print('mean %-15s repaired %.1f %%, false %.0f, SNR corrupted %.1f dB, untouched %.1f dB, gain %+.2f dB '
              '(min %+.2f), new full scale %d, runaway %d, big errors %d, loud clicks as read %d' % (
                  name, np.mean([m['repaired'] for m in ms]), np.mean([m['false'] for m in ms]),
                  np.mean([m['snr_corrupt'] for m in ms]), np.mean([m['snr_untouched'] for m in ms]),
                  np.mean([m['gain'] for m in ms]), min(m['gain'] for m in ms), sum(m['full_new'] for m in ms),
                  sum(m['runaway'] for m in ms), sum(m['big'] for m in ms), sum(m['loud_read'] for m in ms)))


def clicks(args):
    """Each item with the clicks declick plants at each rate, repeated (runs long enough to time),
    written as OUT/ITEM-RATE.wav (-lpHZ before .wav with a low-pass); with --bursts N, its first
    --seconds with N long bursts instead, as OUT/ITEM-bursts-N.wav."""
    os.makedirs(args.out, exist_ok=True)
    if args.bursts:
        for item in args.items.split(','):
            clean = read_wav(os.path.join(args.work, item + '.wav'))[:int(args.seconds * RATE)]
            dirty = plant_bursts(clean, args.bursts, 5000 + ITEMS.index(item) + 1000 * args.seed)
            name = os.path.join(args.out, '%s-bursts-%d.wav' % (item, args.bursts))
            write_wav(name, np.tile(dirty, (args.repeat, 1)))
            print(name)
        return
    for rate in [float(r) for r in args.rates.split(',')]:
        for item in args.items.split(','):
            clean = read_wav(os.path.join(args.work, item + '.wav'))
            dirty, _ = plant_clicks(clean, rate, click_seed(rate, item, args.seed), args.click_lowpass)
            name = '%s-%g%s.wav' % (item, rate, '-lp%g' % args.click_lowpass if args.click_lowpass else '')
            write_wav(os.path.join(args.out, name), np.tile(dirty, (args.repeat, 1)))
            print(os.path.join(args.out, name))


# ---------------------------------------------------------------------------
# DeHiss

LEAD = 2 * RATE


def noise(shape, colour, rng):
    w = rng.standard_normal(shape)
    if colour == 'white':
        return w
    # Pink: the white noise's spectrum shaped by 1 / sqrt(f) above 20 Hz.
    spec = np.fft.rfft(w, axis=0)
    f = np.fft.rfftfreq(shape[0], 1.0 / RATE)
    shape_f = 1.0 / np.sqrt(np.maximum(f, 20.0))
    out = np.fft.irfft(spec * shape_f[:, None] if w.ndim > 1 else spec * shape_f, n=shape[0], axis=0)
    return out / np.std(out)


def frame_power(x, n=882):
    m = len(x) // n
    return (x[:m * n].astype(np.float64) ** 2).reshape(m, n, -1).mean(axis=(1, 2))


def align(ref, out, reach=2048):
    """out shifted by the lag that best matches ref (afftdn's output leads its input)."""
    a = ref[LEAD:LEAD + 3 * RATE, 0].astype(np.float64)
    b = out[LEAD:LEAD + 3 * RATE, 0].astype(np.float64)
    spec = np.fft.irfft(np.fft.rfft(a, 2 * len(a)) * np.conj(np.fft.rfft(b, 2 * len(a))))
    lags = np.r_[spec[:reach], spec[-reach:]]
    lag = int(np.argmax(lags))
    lag = lag if lag < reach else lag - 2 * reach
    if lag == 0:
        return out
    shifted = np.zeros_like(out)
    if lag > 0:
        shifted[lag:] = out[:-lag]
    else:
        shifted[:lag] = out[-lag:]
    return shifted


def measure_hiss(clean, noisy, out):
    out = align(noisy, out)
    n = min(len(clean), len(out))
    clean, noisy, out = clean[:n].astype(np.float64), noisy[:n].astype(np.float64), out[:n].astype(np.float64)
    pc = frame_power(clean)
    en = frame_power(noisy - clean)
    eo = frame_power(out - clean)
    active = pc > 10 ** (-50 / 10) * FS ** 2
    seg = lambda e: np.clip(10 * np.log10(pc[active] / np.maximum(e[active], 1e-9)), -10, 35)
    seg_gain = float(np.mean(seg(eo) - seg(en)))
    # Noise only: the lead-in after the print's two seconds is all of it; pauses of the items count too.
    quiet = pc < 10 ** (-70 / 10) * FS ** 2
    quiet[:LEAD // 882] = True
    po, pn = frame_power(out), frame_power(noisy)
    reduction = 10 * np.log10(np.sum(pn[quiet]) / max(np.sum(po[quiet]), 1e-9))
    loud = pc > 10 * np.mean(en)
    level = 10 * np.log10(np.sum(np.sum(out * clean, axis=1).reshape(-1)[:len(pc) * 882].reshape(len(pc), 882)
                                 [loud].sum()) / np.sum(pc[loud] * 882 * clean.shape[1]))
    return dict(seg=seg_gain, reduction=reduction, level=level)


def lead_db(path):
    lead = read_wav(path)[:LEAD].astype(np.float64)
    return float(np.clip(20 * np.log10(np.std(lead) / 32768.0 + 1e-9), -80, -20))


def dehiss(args):
    runner = os.path.join(args.build, 'bench/dehiss/dehiss_runner')
    tmp = os.path.join(args.work, 'tmp')
    os.makedirs(tmp, exist_ok=True)
    tools = {'ours DeNoise': lambda i, o: [runner, i, o, '--denoise'] + shlex.split(args.ours_opts)}
    if args.dehiss:
        tools['ours DeHiss'] = lambda i, o: [runner, i, o] + shlex.split(args.ours_opts)
    if args.peers:
        # afftdn's sampling of a profile through commands takes no effect here (ffmpeg 5.1): its
        # noise floor is set from the lead-in's level instead, with noise tracking on.
        tools['afftdn'] = lambda i, o: ['ffmpeg', '-nostdin', '-y', '-v', 'error', '-i', i, '-af',
                                        'afftdn=nr=%s:nf=%.0f:tn=1' % (args.nr, lead_db(i)), '-c:a', 'pcm_s16le', o]
        tools['sox noisered'] = None
    print('%-9s %-6s %4s %-13s %8s %9s %8s' % ('item', 'noise', 'SNR', 'tool', 'segSNR+', 'quiet-dB', 'level'))
    totals = {}
    for colour in args.colours.split(','):
        for target in [float(s) for s in args.snrs.split(',')]:
            for item in args.items.split(','):
                clean = read_wav(os.path.join(args.work, item + '.wav'))
                clean = np.concatenate([np.zeros((LEAD, clean.shape[1]), np.int32), clean])
                rng = np.random.default_rng(int(target) * 10 + ITEMS.index(item) + (100 if colour == 'pink' else 0))
                nz = noise(clean.shape, colour, rng)
                sig = np.mean(clean[LEAD:].astype(np.float64) ** 2)
                nz *= np.sqrt(sig / 10 ** (target / 10))
                noisy = np.clip(np.round(clean + nz), -32768, 32767).astype(np.int32)
                nin = os.path.join(tmp, 'noisy.wav')
                write_wav(nin, noisy)
                for name, cmd in tools.items():
                    out = os.path.join(tmp, 'out.wav')
                    if name == 'sox noisered':
                        lead = os.path.join(tmp, 'lead.wav')
                        write_wav(lead, noisy[:LEAD])
                        prof = os.path.join(tmp, 'noise.prof')
                        run(['sox', lead, '-n', 'noiseprof', prof])
                        run(['sox', nin, out, 'noisered', prof, args.sox_amount])
                    else:
                        run(cmd(nin, out))
                    m = measure_hiss(clean, noisy, read_wav(out))
                    print('%-9s %-6s %4g %-13s %+8.1f %9.1f %+8.2f' % (
                        item, colour, target, name, m['seg'], m['reduction'], m['level']))
                    totals.setdefault((name, target), []).append(m)
    for (name, target), ms in sorted(totals.items()):
        print('mean %-13s at %2g dB: segmental SNR gain %+.1f dB, noise-only lowered %.1f dB (min %.1f), '
              'music level %+.2f dB (worst %+.2f)' % (
                  name, target, np.mean([m['seg'] for m in ms]), np.mean([m['reduction'] for m in ms]),
                  min(m['reduction'] for m in ms), np.mean([m['level'] for m in ms]),
                  max((m['level'] for m in ms), key=abs)))


def click_options(a, rates):
    """The options of the planted clicks, as declick and clicks take them."""
    a.add_argument('--rates', default=rates)
    a.add_argument('--click-lowpass', type=float, help='clicks through a 2nd-order low-pass at this Hz')
    a.add_argument('--seed', type=int, default=0, help='another set of clicks')


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest='cmd', required=True)
    a = sub.add_parser('material')
    a.add_argument('work')
    for name in ('declick', 'dehiss'):
        a = sub.add_parser(name)
        a.add_argument('work')
        a.add_argument('build')
        a.add_argument('--items', default=','.join(ITEMS))
        a.add_argument('--ours-opts', default='')
        a.add_argument('--peers', action='store_true')
        if name == 'declick':
            click_options(a, '5,50')
        else:
            a.add_argument('--snrs', default='10,20,30')
            a.add_argument('--colours', default='white,pink')
            a.add_argument('--dehiss', action='store_true', help='also DeHiss (white threshold)')
            a.add_argument('--nr', default='20', help='afftdn noise reduction in dB')
            a.add_argument('--sox-amount', default='0.21')
    a = sub.add_parser('clicks')
    a.add_argument('work')
    a.add_argument('out')
    a.add_argument('--items', default=','.join(ITEMS))
    click_options(a, '20')
    a.add_argument('--repeat', type=int, default=5, help='times each recording is repeated')
    a.add_argument('--bursts', type=int, help='long noise bursts instead of clicks, this many per channel')
    a.add_argument('--seconds', type=float, default=20, help='length taken with --bursts')
    args = ap.parse_args()
    if args.cmd == 'material':
        material(args.work)
    elif args.cmd == 'declick':
        declick(args)
    elif args.cmd == 'clicks':
        clicks(args)
    else:
        dehiss(args)


if __name__ == '__main__':
    main()
