// Copy embed code: one line of HTML that puts the toy on another site's page, the embed of this
// very site in a frame. After Share a link, it plays the session that link holds.
export function embedcode() {
    const button = document.getElementById('embedcode');
    const said = document.getElementById('saved');
    button.addEventListener('click', () => {
        const code = snippet(location.href.split('#')[0], said.dataset.link);
        said.dataset.embed = code;
        const told = (how) => {
            said.textContent = how;
        };
        if (navigator.clipboard && navigator.clipboard.writeText)
            navigator.clipboard.writeText(code).then(
                () => told('Copied the embed code.'), () => told('The embed code: ' + code));
        else
            told('The embed code: ' + code);
    });
}

// The frame's line for the page at `page`, with the session of `link` where there is one.
export function snippet(page, link) {
    const embed = new URL('embed.html', page).href;
    const fragment = link && link.indexOf('#') >= 0 ? link.slice(link.indexOf('#')) : '';
    const src = (embed + fragment).replace(/&/g, '&amp;').replace(/"/g, '&quot;');
    return `<iframe src="${src}" width="800" height="648" style="border: 0; max-width: 100%"` +
        ' title="verlet-toy"></iframe>';
}
